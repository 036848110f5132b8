-- Companies and the accounting check.

CREATE TABLE orvex_fis.empresa (
    codigo_empresa  numeric(4)   PRIMARY KEY,
    razao_social    varchar(100) NOT NULL,
    nome_fantasia   varchar(60),
    cnpj            varchar(18),
    cidade          varchar(60),
    uf              varchar(2),
    logotipo        bytea,
    ativo           numeric(1)   NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    -- GS1 company prefix: the SSCC of a pallet label carries the pallet's
    -- number as its serial reference under it
    prefixo_gs1     varchar(12)  CHECK (prefixo_gs1 ~ '^[0-9]{6,12}$')
);

-- Companies each database user may see (orvex.permissao_empresa).
CREATE TABLE orvex.permissao_empresa_usuario (
    usuario         varchar(63) NOT NULL,
    codigo_empresa  numeric(4)  NOT NULL REFERENCES orvex_fis.empresa,
    PRIMARY KEY (usuario, codigo_empresa)
);
CREATE INDEX ix_permissao_empresa_usuario_emp ON orvex.permissao_empresa_usuario (codigo_empresa);

-- Online accounting check: failures found while posting to accounting. The
-- package pkg_inconsistencia_contabil copies the open ones into the session's
-- inconsistency list.
CREATE SEQUENCE orvex_fis.sq_verificacao_contabil;

CREATE TABLE orvex_fis.verificacao_contabil (
    id_verificacao_contabil  numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_fis.sq_verificacao_contabil'),
    codigo_empresa           numeric(4)   NOT NULL REFERENCES orvex_fis.empresa,
    data                     date         NOT NULL,
    chave                    varchar(100),
    especie                  varchar(30),
    documento                varchar(60),
    descricao_erro           varchar(4000) NOT NULL,
    resolvido                numeric(1)   NOT NULL DEFAULT 0 CHECK (resolvido IN (0, 1)),
    data_registro            timestamp(0) NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    usuario_registro         varchar(63)  NOT NULL DEFAULT session_user
);
CREATE INDEX ix_verificacao_contabil_empresa ON orvex_fis.verificacao_contabil (codigo_empresa, data);
CREATE INDEX ix_verificacao_contabil_aberta ON orvex_fis.verificacao_contabil (codigo_empresa) WHERE resolvido = 0;

-- The inconsistency list is filled, shown and cleared within one error of one
-- session, so each session keeps its own rows (as orvex.clausula_in).
CREATE TABLE orvex_fis.inconsistencia_contabilizacao_dados (
    id_inconsistencia  bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    pid                integer     NOT NULL DEFAULT pg_backend_pid(),
    inicio_sessao      timestamptz NOT NULL DEFAULT orvex.inicio_sessao(),
    codigo_empresa     numeric(4),
    data               date,
    chave              varchar(100),
    especie            varchar(30),
    documento          varchar(60),
    descricao_erro     varchar(4000)
);
CREATE INDEX ix_inconsistencia_dados_sessao ON orvex_fis.inconsistencia_contabilizacao_dados (pid, inicio_sessao);

CREATE TRIGGER tg_inconsistencia_dados_limpa
    AFTER INSERT ON orvex_fis.inconsistencia_contabilizacao_dados
    FOR EACH STATEMENT EXECUTE FUNCTION orvex.limpa_sessoes_encerradas();

CREATE VIEW orvex_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM orvex_fis.inconsistencia_contabilizacao_dados
     WHERE pid = pg_backend_pid()
       AND inicio_sessao = orvex.inicio_sessao()
    WITH CHECK OPTION;
