-- Units, materials, storerooms, cold chambers and storage addresses.

CREATE TABLE orvex_mat.unidade_medida (
    codigo_unidade_medida  varchar(6)  PRIMARY KEY,
    descricao              varchar(60) NOT NULL
);

CREATE TABLE orvex_mat.material (
    codigo_material        numeric(8)   PRIMARY KEY,
    descricao              varchar(100) NOT NULL,
    codigo_unidade_medida  varchar(6)   REFERENCES orvex_mat.unidade_medida,
    aplicacao_direta       numeric(1)   NOT NULL DEFAULT 0 CHECK (aplicacao_direta IN (0, 1)),
    ativo                  numeric(1)   NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);
CREATE INDEX ix_material_unidade ON orvex_mat.material (codigo_unidade_medida);

CREATE TABLE orvex_mat.almoxarifado (
    codigo_almoxarifado  numeric(6)  PRIMARY KEY,
    nome                 varchar(60) NOT NULL,
    codigo_empresa       numeric(4)  NOT NULL REFERENCES orvex_fis.empresa,
    ativo                numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);
CREATE INDEX ix_almoxarifado_empresa ON orvex_mat.almoxarifado (codigo_empresa);

-- Active storerooms.
CREATE VIEW orvex_mat.v_almoxarifado AS
    SELECT codigo_almoxarifado, nome, codigo_empresa
      FROM orvex_mat.almoxarifado
     WHERE ativo = 1;

-- A cold chamber. Each (posicao_x, tamanho_x) pair gives the 1-based start and
-- the length, inside the upper-cased address description, of one component of
-- the address: substr(upper(e.descricao), posicao_x, tamanho_x). A component
-- whose pair is null does not exist in the chamber.
CREATE TABLE orvex_mat.camara (
    id_camara       numeric(12) PRIMARY KEY,
    codigo_camara   numeric(6)  NOT NULL,
    descricao       varchar(60) NOT NULL,
    ativo           numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    posicao_camara  numeric(3),
    tamanho_camara  numeric(3),
    posicao_rua     numeric(3),
    tamanho_rua     numeric(3),
    posicao_coluna  numeric(3),
    tamanho_coluna  numeric(3),
    posicao_nivel   numeric(3),
    tamanho_nivel   numeric(3),
    posicao_apto    numeric(3),
    tamanho_apto    numeric(3),
    CONSTRAINT uk_camara_codigo UNIQUE (codigo_camara),
    CONSTRAINT ck_camara_par_camara CHECK ((posicao_camara IS NULL) = (tamanho_camara IS NULL) AND posicao_camara >= 1 AND tamanho_camara >= 1),
    CONSTRAINT ck_camara_par_rua    CHECK ((posicao_rua IS NULL)    = (tamanho_rua IS NULL)    AND posicao_rua >= 1    AND tamanho_rua >= 1),
    CONSTRAINT ck_camara_par_coluna CHECK ((posicao_coluna IS NULL) = (tamanho_coluna IS NULL) AND posicao_coluna >= 1 AND tamanho_coluna >= 1),
    CONSTRAINT ck_camara_par_nivel  CHECK ((posicao_nivel IS NULL)  = (tamanho_nivel IS NULL)  AND posicao_nivel >= 1  AND tamanho_nivel >= 1),
    CONSTRAINT ck_camara_par_apto   CHECK ((posicao_apto IS NULL)   = (tamanho_apto IS NULL)   AND posicao_apto >= 1   AND tamanho_apto >= 1)
);

-- A storage address. busca is the code users type; descricao holds the
-- components that the chamber's position/length pairs cut out.
CREATE TABLE orvex_mat.endereco_almoxarifado (
    id_endereco_almoxarifado  numeric(12) PRIMARY KEY,
    codigo_almoxarifado       numeric(6)  NOT NULL REFERENCES orvex_mat.almoxarifado,
    busca                     numeric(12) NOT NULL,
    descricao                 varchar(60) NOT NULL,
    id_camara                 numeric(12) NOT NULL REFERENCES orvex_mat.camara,
    ativo                     numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    CONSTRAINT uk_endereco_almoxarifado_busca UNIQUE (codigo_almoxarifado, busca),
    -- target of the boxes' (address, storeroom) key
    CONSTRAINT uk_endereco_almoxarifado_almox UNIQUE (id_endereco_almoxarifado, codigo_almoxarifado)
);
CREATE INDEX ix_endereco_almoxarifado_camara ON orvex_mat.endereco_almoxarifado (id_camara, codigo_almoxarifado);
CREATE INDEX ix_endereco_almoxarifado_busca ON orvex_mat.endereco_almoxarifado (busca);
