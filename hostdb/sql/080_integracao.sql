-- Integration with external ERP systems: APIs, their resources and the call log.
--
-- An API is enabled when its url is not null. A resource's stored_procedure
-- holds the service path appended to the API's url (webhook APIs) or the name
-- of the procedure to run (Protheus APIs, whose nome contains "PROTHEUS").

CREATE SEQUENCE orvex_mat.sq_integracao_api;

CREATE TABLE orvex_mat.integracao_api (
    id_integracao_api  numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_mat.sq_integracao_api'),
    nome               varchar(60)  NOT NULL,
    url                varchar(500),
    usuario            varchar(100),
    -- HTTP Basic password; sent to the API, so it is kept readable. Only the
    -- users' role can read it; never log or show it.
    senha              varchar(100)
);
CREATE UNIQUE INDEX uk_integracao_api_nome ON orvex_mat.integracao_api (upper(nome));

CREATE SEQUENCE orvex_mat.sq_integracao_recurso;

CREATE TABLE orvex_mat.integracao_recurso (
    id_integracao_recurso  numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_mat.sq_integracao_recurso'),
    id_integracao_api      numeric(12)  NOT NULL REFERENCES orvex_mat.integracao_api,
    nome_recurso           varchar(60)  NOT NULL,
    stored_procedure       varchar(200),
    frequencia             numeric(6),
    id_job                 numeric(12),
    ponteiro_integracao    timestamp(0),
    ultima_mensagem        varchar(200),
    resolve_automatico     numeric(1)   NOT NULL DEFAULT 0 CHECK (resolve_automatico IN (0, 1))
);
CREATE UNIQUE INDEX uk_integracao_recurso_nome ON orvex_mat.integracao_recurso (id_integracao_api, upper(nome_recurso));

CREATE SEQUENCE orvex_mat.sq_integracao_log;

-- One row per call. resolve_integracao = 1 while the row is a pending failure;
-- id_resolve_integracao names the later row that superseded it. That row is
-- written after the update that names it, on an auto-committing connection, so
-- the reference is not a foreign key.
CREATE TABLE orvex_mat.integracao_log (
    id_integracao_log      numeric(12)  PRIMARY KEY,
    id_integracao_recurso  numeric(12)  NOT NULL REFERENCES orvex_mat.integracao_recurso,
    timestamp_log          timestamp(0) NOT NULL,
    identificador          varchar(60),
    chave                  varchar(100),
    situacao               varchar(100),
    json_envio             varchar,
    json_retorno           varchar,
    mensagem_retorno       varchar,
    resolve_integracao     numeric(1)   NOT NULL DEFAULT 0 CHECK (resolve_integracao IN (0, 1)),
    id_resolve_integracao  numeric(12)
);
CREATE INDEX ix_integracao_log_pendente ON orvex_mat.integracao_log (id_integracao_recurso, chave, identificador, resolve_integracao);
CREATE INDEX ix_integracao_log_resolve ON orvex_mat.integracao_log (id_resolve_integracao);
