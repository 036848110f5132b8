-- Products and their EAN codes.

-- codigo_produto is the code users see and type (text of digits); the key is
-- sequencial_produto. Products whose unit is "KG" or "LT" are sold by weight or
-- volume. apuracao_quantidade_expedida = 0: every label counts as one unit;
-- otherwise the quantity of the label's lot counts.
CREATE TABLE orvex_ven.produto (
    sequencial_produto            numeric(12)  PRIMARY KEY,
    codigo_produto                varchar(20)  NOT NULL,
    descricao                     varchar(100) NOT NULL,
    codigo_unidade_medida         varchar(6)   NOT NULL REFERENCES orvex_mat.unidade_medida,
    codigo_material               numeric(8)   NOT NULL REFERENCES orvex_mat.material,
    apuracao_quantidade_expedida  numeric(1)   NOT NULL DEFAULT 0 CHECK (apuracao_quantidade_expedida IN (0, 1)),
    peso_liquido_padrao           numeric(15,3),
    dias_validade                 numeric(5),
    ativo                         numeric(1)   NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    CONSTRAINT uk_produto_codigo UNIQUE (codigo_produto)
);
CREATE INDEX ix_produto_unidade ON orvex_ven.produto (codigo_unidade_medida);
CREATE INDEX ix_produto_material ON orvex_ven.produto (codigo_material);

CREATE TABLE orvex_ven.produto_ean (
    codigo_empresa      numeric(4)  NOT NULL REFERENCES orvex_fis.empresa,
    sequencial_produto  numeric(12) NOT NULL REFERENCES orvex_ven.produto,
    codigo_ean          varchar(14) NOT NULL,
    PRIMARY KEY (codigo_empresa, sequencial_produto, codigo_ean)
);
CREATE INDEX ix_produto_ean_produto ON orvex_ven.produto_ean (sequencial_produto);
CREATE INDEX ix_produto_ean_codigo ON orvex_ven.produto_ean (codigo_ean);
