-- Version 1: the module's tables as the first versioned release found them.
--
-- A step holds what keeps data or cannot be replaced without losing it:
-- schemas, tables, columns, sequences, indexes, constraints, views, reference
-- rows, and the functions a column default or a view calls. Routines,
-- triggers, grants and roles are in sql/, applied again after the steps by
-- every install and upgrade. A step is never edited once released: a change
-- is a new step (see README.md, "Changing the database").

-- Data schemas.
CREATE SCHEMA orvex;        -- session rows, scratch lists, permissions
CREATE SCHEMA orvex_fis;    -- companies, accounting checks
CREATE SCHEMA orvex_mat;    -- storerooms, chambers, addresses, materials, integration
CREATE SCHEMA orvex_ven;    -- products and EAN codes
CREATE SCHEMA orvex_pcp;    -- production: lots, stock postings, inventories

-- Routine packages: package pkg_x of the old database is schema pkg_x here.
CREATE SCHEMA pkg_orvex;
CREATE SCHEMA pkg_erro;
CREATE SCHEMA pkg_inconsistencia_contabil;
CREATE SCHEMA pkg_consulta_estoque;
CREATE SCHEMA pkg_inventario;
CREATE SCHEMA pkg_controle_cont_inventario;
CREATE SCHEMA pkg_integracao;

-- ---------------------------------------------------------------------------
-- Per-session rows: the host's connection parameters (orvex.orvex_session) and
-- the scratch lists that statements filter with (orvex.clausula_in).
--
-- Each session sees and writes only its own rows. The views are security
-- barriers: their filter runs before any condition a user adds, so a
-- function of the user's in a WHERE clause never sees another session's row
-- (the host's *BDE*PASSWORD rows among them). A row belongs to the backend
-- (pid) and to that backend's start time, so a later backend that is given a
-- recycled pid never sees the rows a dead one left behind. The base tables are
-- not granted to users; they work through the views. The trigger that removes
-- the rows of ended sessions is in sql/020_orvex_sessao.sql.

-- Start time of the current backend; with pg_backend_pid() it names the session.
-- Runs as the owner: after SET ROLE the current role may not see its own
-- backend's start time.
CREATE FUNCTION orvex.inicio_sessao() RETURNS timestamptz
    LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER
    SET search_path = pg_catalog
AS $$
    SELECT backend_start FROM pg_stat_get_activity(pg_backend_pid())
$$;

-- orvex.orvex_session ------------------------------------------------------

CREATE TABLE orvex.orvex_session_dados (
    id_orvex_session  bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    pid               integer     NOT NULL DEFAULT pg_backend_pid(),
    inicio_sessao     timestamptz NOT NULL DEFAULT orvex.inicio_sessao(),
    name              varchar(100) NOT NULL,
    c_value           varchar(4000),
    n_value           numeric
);
CREATE INDEX ix_orvex_session_dados_sessao ON orvex.orvex_session_dados (pid, inicio_sessao, name);

CREATE VIEW orvex.orvex_session WITH (security_barrier) AS
    SELECT name, c_value, n_value
      FROM orvex.orvex_session_dados
     WHERE pid = pg_backend_pid()
       AND inicio_sessao = orvex.inicio_sessao()
    WITH CHECK OPTION;

COMMENT ON VIEW orvex.orvex_session IS
    'Name/value rows of the current session; the host leaves its connection parameters here under names beginning with *BDE*';

-- orvex.clausula_in --------------------------------------------------------

CREATE TABLE orvex.clausula_in_dados (
    id_clausula_in  bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    pid             integer     NOT NULL DEFAULT pg_backend_pid(),
    inicio_sessao   timestamptz NOT NULL DEFAULT orvex.inicio_sessao(),
    chave           numeric(10) NOT NULL,
    numero          numeric,
    data            timestamp(0),
    caracter        varchar(4000)
);
CREATE INDEX ix_clausula_in_dados_sessao ON orvex.clausula_in_dados (pid, inicio_sessao, chave);

CREATE VIEW orvex.clausula_in WITH (security_barrier) AS
    SELECT chave, numero, data, caracter
      FROM orvex.clausula_in_dados
     WHERE pid = pg_backend_pid()
       AND inicio_sessao = orvex.inicio_sessao()
    WITH CHECK OPTION;

COMMENT ON VIEW orvex.clausula_in IS
    'Scratch lists of the current session: a caller stores values under a key and filters with a sub-select on that key';

-- Per-user permission flags (1 = forbidden), read by pkg_orvex.get_no_*.
CREATE TABLE orvex.permissao_usuario (
    usuario    varchar(63) PRIMARY KEY,
    no_insert  numeric(1) NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
    no_update  numeric(1) NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
    no_delete  numeric(1) NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);

-- ---------------------------------------------------------------------------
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

CREATE VIEW orvex_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM orvex_fis.inconsistencia_contabilizacao_dados
     WHERE pid = pg_backend_pid()
       AND inicio_sessao = orvex.inicio_sessao()
    WITH CHECK OPTION;

-- ---------------------------------------------------------------------------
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

-- ---------------------------------------------------------------------------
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

-- ---------------------------------------------------------------------------
-- Production and stock: parameters, inventory operations and reasons,
-- pallets, lots (one per label/box), lot blocking history, costs.

CREATE TABLE orvex_pcp.parametros (
    codigo_empresa                numeric(4) PRIMARY KEY REFERENCES orvex_fis.empresa,
    -- 1: inventories compare the count with the stock of DATA_BASE_ESTOQUE
    utiliza_data_base_inventario  numeric(1) NOT NULL DEFAULT 0 CHECK (utiliza_data_base_inventario IN (0, 1))
);

CREATE TABLE orvex_pcp.setor_industria (
    id_setor_industria  numeric(12) PRIMARY KEY,
    descricao           varchar(60) NOT NULL,
    ativo               numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

-- Reasons for blocking ("B") and releasing ("D") lots.
CREATE TABLE orvex_pcp.motivo_bloqueio (
    id_motivo_bloqueio  numeric(12) PRIMARY KEY,
    descricao           varchar(60) NOT NULL,
    tipo                varchar(1)  NOT NULL CHECK (tipo IN ('B', 'D')),
    ativo               numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

-- Reasons of an inventory; tipo_operacao uses the header's codes
-- ("I" count, "R" stock return, "P" pallet correction, others write-off).
CREATE TABLE orvex_pcp.motivo_inventario (
    id_motivo_inventario  numeric(12) PRIMARY KEY,
    descricao             varchar(60) NOT NULL,
    tipo_operacao         varchar(1)  NOT NULL,
    ativo                 numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);
CREATE INDEX ix_motivo_inventario_tipo ON orvex_pcp.motivo_inventario (tipo_operacao, ativo);

-- Inventory operations: "C" count, "R" label return, "B" label write-off,
-- "P" pallet correction. numero_contagem is the number of counts foreseen.
-- Sector and both reasons are needed to block the lots of counted addresses;
-- id_endereco_almoxarifado is the operation's own address, never counted.
CREATE TABLE orvex_pcp.operacao_inventario (
    codigo_operacao             numeric(6)  PRIMARY KEY,
    descricao                   varchar(60) NOT NULL,
    tipo_operacao               varchar(1)  NOT NULL CHECK (tipo_operacao IN ('C', 'R', 'B', 'P')),
    ativo                       numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    realizar_contagem_pallet    numeric(1)  NOT NULL DEFAULT 0 CHECK (realizar_contagem_pallet IN (0, 1)),
    realizar_contagem_endereco  numeric(1)  NOT NULL DEFAULT 0 CHECK (realizar_contagem_endereco IN (0, 1)),
    numero_contagem             numeric(3)  NOT NULL DEFAULT 1 CHECK (numero_contagem >= 1),
    id_setor_industria          numeric(12) REFERENCES orvex_pcp.setor_industria,
    id_motivo_bloqueio          numeric(12) REFERENCES orvex_pcp.motivo_bloqueio,
    id_motivo_desbloqueio       numeric(12) REFERENCES orvex_pcp.motivo_bloqueio,
    id_endereco_almoxarifado    numeric(12) REFERENCES orvex_mat.endereco_almoxarifado
);
CREATE INDEX ix_operacao_inventario_setor ON orvex_pcp.operacao_inventario (id_setor_industria);
CREATE INDEX ix_operacao_inventario_mot_bloq ON orvex_pcp.operacao_inventario (id_motivo_bloqueio);
CREATE INDEX ix_operacao_inventario_mot_desbloq ON orvex_pcp.operacao_inventario (id_motivo_desbloqueio);
CREATE INDEX ix_operacao_inventario_endereco ON orvex_pcp.operacao_inventario (id_endereco_almoxarifado);

CREATE SEQUENCE orvex_pcp.sq_pallet;

CREATE TABLE orvex_pcp.pallet (
    id_pallet                 numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_pallet'),
    codigo_almoxarifado       numeric(6)   NOT NULL REFERENCES orvex_mat.almoxarifado,
    id_endereco_almoxarifado  numeric(12)  REFERENCES orvex_mat.endereco_almoxarifado,
    data_criacao              timestamp(0) NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    ativo                     numeric(1)   NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    -- target of the boxes' (pallet, storeroom) key
    CONSTRAINT uk_pallet_almox UNIQUE (id_pallet, codigo_almoxarifado)
);
CREATE INDEX ix_pallet_almoxarifado ON orvex_pcp.pallet (codigo_almoxarifado);
CREATE INDEX ix_pallet_endereco ON orvex_pcp.pallet (id_endereco_almoxarifado);

CREATE SEQUENCE orvex_pcp.sq_lote_entrada;

-- A lot: one labelled box in stock. numero_caixa is the label number. A lot is
-- in stock while cancelado = 0 and expedido = 0; bloqueado = 1 holds it.
CREATE TABLE orvex_pcp.lote_entrada (
    id_lote_entrada           numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_lote_entrada'),
    numero_caixa              numeric(14)   NOT NULL,
    sequencial_produto        numeric(12)   NOT NULL REFERENCES orvex_ven.produto,
    codigo_empresa            numeric(4)    NOT NULL REFERENCES orvex_fis.empresa,
    codigo_almoxarifado       numeric(6)    NOT NULL REFERENCES orvex_mat.almoxarifado,
    id_endereco_almoxarifado  numeric(12)   REFERENCES orvex_mat.endereco_almoxarifado,
    id_pallet                 numeric(12)   REFERENCES orvex_pcp.pallet,
    data_producao             date          NOT NULL,
    data_validade             date,
    data_etiqueta             timestamp(0)  NOT NULL,
    peso                      numeric(15,3) NOT NULL DEFAULT 0,
    quantidade                numeric(15,3) NOT NULL DEFAULT 1,
    cancelado                 numeric(1)    NOT NULL DEFAULT 0 CHECK (cancelado IN (0, 1)),
    expedido                  numeric(1)    NOT NULL DEFAULT 0 CHECK (expedido IN (0, 1)),
    bloqueado                 numeric(1)    NOT NULL DEFAULT 0 CHECK (bloqueado IN (0, 1)),
    data_expedicao            timestamp(0),
    data_cancelamento         timestamp(0),
    CONSTRAINT uk_lote_entrada_caixa UNIQUE (numero_caixa),
    -- A box's address and pallet are in the box's storeroom. Deferrable, so
    -- that moving a pallet with its boxes to another storeroom can be one
    -- transaction (SET CONSTRAINTS ... DEFERRED).
    CONSTRAINT fk_lote_entrada_endereco_almox FOREIGN KEY (id_endereco_almoxarifado, codigo_almoxarifado)
        REFERENCES orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado)
        DEFERRABLE INITIALLY IMMEDIATE,
    CONSTRAINT fk_lote_entrada_pallet_almox FOREIGN KEY (id_pallet, codigo_almoxarifado)
        REFERENCES orvex_pcp.pallet (id_pallet, codigo_almoxarifado)
        DEFERRABLE INITIALLY IMMEDIATE
)
-- Half of each page is left free: blocking, releasing or writing off every
-- box of a page in one transaction then writes each new row version beside
-- the old one without touching any index (flags are not indexed).
WITH (fillfactor = 50);
-- Every index here is paid by each box written with a new address, pallet or
-- product; hostdb/README.md says which statement or foreign key needs each.
CREATE INDEX ix_lote_entrada_produto ON orvex_pcp.lote_entrada (sequencial_produto, codigo_almoxarifado);
CREATE INDEX ix_lote_entrada_empresa ON orvex_pcp.lote_entrada (codigo_empresa);
CREATE INDEX ix_lote_entrada_endereco ON orvex_pcp.lote_entrada (id_endereco_almoxarifado, codigo_almoxarifado);
CREATE INDEX ix_lote_entrada_pallet ON orvex_pcp.lote_entrada (id_pallet, codigo_almoxarifado);
CREATE INDEX ix_lote_entrada_data_etiqueta ON orvex_pcp.lote_entrada (codigo_almoxarifado, data_etiqueta);

CREATE SEQUENCE orvex_pcp.sq_hist_bloqueio_lote_entrada;

CREATE TABLE orvex_pcp.hist_bloqueio_lote_entrada (
    id_hist_bloqueio_lote_entrada  numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_hist_bloqueio_lote_entrada'),
    id_lote_entrada                numeric(12)  NOT NULL REFERENCES orvex_pcp.lote_entrada,
    id_setor_industria             numeric(12)  REFERENCES orvex_pcp.setor_industria,
    id_motivo_bloqueio             numeric(12)  REFERENCES orvex_pcp.motivo_bloqueio,
    bloqueado                      numeric(1)   NOT NULL CHECK (bloqueado IN (0, 1)),
    data_operacao                  timestamp(0) NOT NULL,
    usuario                        varchar(63)  NOT NULL
);
-- (box, row) finds a box's latest history row.
CREATE INDEX ix_hist_bloqueio_lote ON orvex_pcp.hist_bloqueio_lote_entrada (id_lote_entrada, id_hist_bloqueio_lote_entrada);
CREATE INDEX ix_hist_bloqueio_setor ON orvex_pcp.hist_bloqueio_lote_entrada (id_setor_industria);
CREATE INDEX ix_hist_bloqueio_motivo ON orvex_pcp.hist_bloqueio_lote_entrada (id_motivo_bloqueio);

-- Cost table ("Tabela Custo"): cost per product from a date on.
CREATE TABLE orvex_pcp.custo_produto (
    codigo_empresa      numeric(4)    NOT NULL REFERENCES orvex_fis.empresa,
    sequencial_produto  numeric(12)   NOT NULL REFERENCES orvex_ven.produto,
    data_vigencia       date          NOT NULL,
    custo_unitario      numeric(15,4) NOT NULL,
    PRIMARY KEY (codigo_empresa, sequencial_produto, data_vigencia)
);
CREATE INDEX ix_custo_produto_produto ON orvex_pcp.custo_produto (sequencial_produto);

-- ---------------------------------------------------------------------------
-- Physical inventory: header, items (addresses or products), counts written by
-- the counting and label-reading stations, count releases, the closing
-- comparison table and the stock postings of finished inventories.
--
-- Deleting a header takes its items along (only pending headers are deleted),
-- but never counts, label reads or count releases: a header that has them
-- cannot be deleted.

CREATE SEQUENCE orvex_pcp.sq_inventario;

-- SITUACAO: 0 pending, 1 counting started, 2 finished.
-- TIPO_OPERACAO: "I" count, "R" stock return, "P" pallet correction, other
-- letters stock write-off. CUSTO_MEDIO: 0 cost table, 1 previous average cost.
CREATE TABLE orvex_pcp.inventario (
    id_inventario         numeric(12)  PRIMARY KEY,
    data                  date         NOT NULL,
    codigo_almoxarifado   numeric(6)   NOT NULL REFERENCES orvex_mat.almoxarifado,
    situacao              numeric(1)   NOT NULL DEFAULT 0 CHECK (situacao IN (0, 1, 2)),
    data_inicio_contagem  timestamp(0),
    data_fim_contagem     timestamp(0),
    data_base_estoque     date,
    custo_medio           numeric(1)   NOT NULL DEFAULT 0 CHECK (custo_medio IN (0, 1)),
    tipo_operacao         varchar(1)   NOT NULL DEFAULT 'I',
    id_motivo_inventario  numeric(12)  REFERENCES orvex_pcp.motivo_inventario,
    codigo_operacao       numeric(6)   NOT NULL REFERENCES orvex_pcp.operacao_inventario
);
-- One open (not finished) inventory per storeroom, also between desktops.
CREATE UNIQUE INDEX uk_inventario_aberto_almox ON orvex_pcp.inventario (codigo_almoxarifado) WHERE situacao <> 2;
CREATE INDEX ix_inventario_almoxarifado ON orvex_pcp.inventario (codigo_almoxarifado, data, id_inventario);
CREATE INDEX ix_inventario_data ON orvex_pcp.inventario (data DESC, id_inventario DESC);
CREATE INDEX ix_inventario_motivo ON orvex_pcp.inventario (id_motivo_inventario);
CREATE INDEX ix_inventario_operacao ON orvex_pcp.inventario (codigo_operacao);

CREATE SEQUENCE orvex_pcp.sq_inventario_endereco;

-- Addresses of an inventory (address mode). The forms manage privado = 0 rows.
CREATE TABLE orvex_pcp.inventario_endereco (
    id_inventario_endereco    numeric(12) PRIMARY KEY,
    id_inventario             numeric(12) NOT NULL REFERENCES orvex_pcp.inventario ON DELETE CASCADE,
    codigo_almoxarifado       numeric(6)  NOT NULL REFERENCES orvex_mat.almoxarifado,
    id_endereco_almoxarifado  numeric(12) NOT NULL REFERENCES orvex_mat.endereco_almoxarifado,
    privado                   numeric(1)  NOT NULL DEFAULT 0 CHECK (privado IN (0, 1)),
    CONSTRAINT uk_inventario_endereco UNIQUE (id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
);
CREATE INDEX ix_inventario_endereco_almox ON orvex_pcp.inventario_endereco (codigo_almoxarifado);
CREATE INDEX ix_inventario_endereco_endereco ON orvex_pcp.inventario_endereco (id_endereco_almoxarifado);

CREATE SEQUENCE orvex_pcp.sq_inventario_produto;

-- Products of an inventory; every count refers to one of these rows.
-- atualizar: 1 = the label-based closing updates this product's stock.
CREATE TABLE orvex_pcp.inventario_produto (
    id_inventario_produto  numeric(12) PRIMARY KEY,
    id_inventario          numeric(12) NOT NULL REFERENCES orvex_pcp.inventario ON DELETE CASCADE,
    sequencial_produto     numeric(12) NOT NULL REFERENCES orvex_ven.produto,
    atualizar              numeric(1)  DEFAULT 0 CHECK (atualizar IN (0, 1)),
    CONSTRAINT uk_inventario_produto UNIQUE (id_inventario, sequencial_produto)
);
CREATE INDEX ix_inventario_produto_produto ON orvex_pcp.inventario_produto (sequencial_produto);

CREATE SEQUENCE orvex_pcp.sq_inventario_contagem_pallet;

-- A pallet counted at an inventory address in one count (counting stations).
CREATE TABLE orvex_pcp.inventario_contagem_pallet (
    id_inventario_contagem_pallet  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_contagem_pallet'),
    id_inventario_endereco         numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario_endereco,
    numero_contagem                numeric(3)    NOT NULL DEFAULT 1,
    id_pallet                      numeric(12)   REFERENCES orvex_pcp.pallet,
    volume                         numeric(15,3),
    peso                           numeric(15,3),
    data_producao                  date,
    data_validade                  date,
    data_criacao                   timestamp(0)  NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    usuario_criacao                varchar(63)   NOT NULL DEFAULT session_user,
    maquina_criacao                varchar(60)
);
CREATE INDEX ix_inv_contagem_pallet_endereco ON orvex_pcp.inventario_contagem_pallet (id_inventario_endereco, numero_contagem);
CREATE INDEX ix_inv_contagem_pallet_pallet ON orvex_pcp.inventario_contagem_pallet (id_pallet);

CREATE SEQUENCE orvex_pcp.sq_inventario_contagem;

-- One counted box (lot) in one count (counting stations). A null
-- numero_contagem reads as 1.
CREATE TABLE orvex_pcp.inventario_contagem (
    id_inventario_contagem         numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_contagem'),
    id_inventario_produto          numeric(12)  NOT NULL REFERENCES orvex_pcp.inventario_produto,
    id_lote_entrada                numeric(12)  REFERENCES orvex_pcp.lote_entrada,
    numero_contagem                numeric(3),
    id_endereco_almoxarifado       numeric(12)  REFERENCES orvex_mat.endereco_almoxarifado,
    id_pallet                      numeric(12)  REFERENCES orvex_pcp.pallet,
    id_inventario_contagem_pallet  numeric(12)  REFERENCES orvex_pcp.inventario_contagem_pallet,
    data_criacao                   timestamp(0) NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    usuario_criacao                varchar(63)  NOT NULL DEFAULT session_user,
    maquina_criacao                varchar(60),
    leitura                        varchar(100),
    id_lote_entrada_retorno        numeric(12)  REFERENCES orvex_pcp.lote_entrada
);
CREATE INDEX ix_inv_contagem_produto ON orvex_pcp.inventario_contagem (id_inventario_produto, numero_contagem);
CREATE INDEX ix_inv_contagem_lote ON orvex_pcp.inventario_contagem (id_lote_entrada);
CREATE INDEX ix_inv_contagem_endereco ON orvex_pcp.inventario_contagem (id_endereco_almoxarifado);
CREATE INDEX ix_inv_contagem_pallet ON orvex_pcp.inventario_contagem (id_pallet);
CREATE INDEX ix_inv_contagem_contagem_pallet ON orvex_pcp.inventario_contagem (id_inventario_contagem_pallet);
CREATE INDEX ix_inv_contagem_lote_retorno ON orvex_pcp.inventario_contagem (id_lote_entrada_retorno);

CREATE SEQUENCE orvex_pcp.sq_inventario_codbar;

-- One label barcode read (label-reading stations). sequencial_produto is null
-- when the code resolved to no product; a null numero_contagem reads as 1.
CREATE TABLE orvex_pcp.inventario_codbar (
    id_inventario_codbar  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_codbar'),
    id_inventario         numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario,
    codbar                varchar(100),
    sequencial_produto    numeric(12)   REFERENCES orvex_ven.produto,
    quantidade            numeric(15,3),
    peso                  numeric(15,3),
    numero_contagem       numeric(3),
    data_leitura          timestamp(0)  NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    usuario_leitura       varchar(63)   NOT NULL DEFAULT session_user,
    maquina_leitura       varchar(60),
    modo_leitura          varchar(20),
    atualizar             numeric(1)    DEFAULT 0 CHECK (atualizar IN (0, 1))
);
CREATE INDEX ix_inv_codbar_inventario ON orvex_pcp.inventario_codbar (id_inventario, numero_contagem);
CREATE INDEX ix_inv_codbar_produto ON orvex_pcp.inventario_codbar (sequencial_produto);

CREATE SEQUENCE orvex_pcp.sq_inventario_ocorrencias;

-- Incidents raised while counting (counting stations); they go with their
-- product row.
CREATE TABLE orvex_pcp.inventario_ocorrencias (
    id_inventario_ocorrencias      numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_ocorrencias'),
    id_inventario_produto          numeric(12)  NOT NULL REFERENCES orvex_pcp.inventario_produto ON DELETE CASCADE,
    id_inventario_contagem_pallet  numeric(12)  REFERENCES orvex_pcp.inventario_contagem_pallet,
    numero_contagem                numeric(3),
    numero_caixa                   numeric(14),
    ocorrencia                     varchar(100),
    mensagem_alerta                varchar(500),
    usuario_leitura                varchar(63),
    data_hora_leitura              timestamp(0),
    maquina_leitura                varchar(60)
);
CREATE INDEX ix_inv_ocorrencias_produto ON orvex_pcp.inventario_ocorrencias (id_inventario_produto);
CREATE INDEX ix_inv_ocorrencias_contagem_pallet ON orvex_pcp.inventario_ocorrencias (id_inventario_contagem_pallet, numero_contagem);

-- The sequence name is cut at 30 characters like the key column's.
CREATE SEQUENCE orvex_pcp.sq_controle_contagem_inventari;

-- Counts released for counting; count 1 is released when counting starts.
CREATE TABLE orvex_pcp.controle_contagem_inventario (
    id_controle_contagem_inventari  numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_controle_contagem_inventari'),
    id_inventario                   numeric(12)  NOT NULL REFERENCES orvex_pcp.inventario,
    numero_contagem_liberada        numeric(3)   NOT NULL CHECK (numero_contagem_liberada >= 1),
    data_liberacao                  timestamp(0),
    usuario_liberacao               varchar(63),
    reenderecar                     numeric(1)   NOT NULL DEFAULT 0 CHECK (reenderecar IN (0, 1)),
    CONSTRAINT uk_controle_contagem_inventario UNIQUE (id_inventario, numero_contagem_liberada)
);

CREATE SEQUENCE orvex_pcp.sq_temp_contagem_endereco_pallet;

-- Closing comparison of one inventory and count: one row per stock item or
-- counted item, refilled by pkg_inventario.gera_temp_contagem_endereco.
-- A derived table refilled in bulk, so it carries no foreign keys besides its
-- inventory.
CREATE TABLE orvex_pcp.temp_contagem_endereco_pallet (
    id_temp_contagem_endereco_pallet  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_temp_contagem_endereco_pallet'),
    id_inventario                     numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario ON DELETE CASCADE,
    numero_contagem                   numeric(3),
    id_inventario_produto             numeric(12),
    sequencial_produto                numeric(12),
    codigo_almoxarifado               numeric(6),
    id_lote_entrada                   numeric(12),
    id_end_almoxarifado_estoque       numeric(12),
    id_camara_estoque                 numeric(12),
    id_pallet_estoque                 numeric(12),
    volume_estoque                    numeric(15,3),
    peso_estoque                      numeric(15,3),
    id_end_almoxarifado_contagem      numeric(12),
    id_camara_contagem                numeric(12),
    id_pallet_contagem                numeric(12),
    volume_contagem                   numeric(15,3),
    peso_contagem                     numeric(15,3),
    id_inventario_contagem_pallet     numeric(12),
    volume_contagem_pallet            numeric(15,3),
    peso_contagem_pallet              numeric(15,3),
    data_criacao                      timestamp(0),
    usuario_criacao                   varchar(63),
    data_producao                     date,
    data_validade                     date,
    data_producao_contagem_pallet     date,
    data_validade_contagem_pallet     date,
    realizar_contagem_pallet          numeric(1),
    realizar_contagem_endereco        numeric(1),
    atualizar_conforme_contagem       numeric(1)    NOT NULL DEFAULT 0,
    reenderecar                       numeric(1)    NOT NULL DEFAULT 0,
    -- the storeroom of the place the count named when it is not the
    -- inventory's (a critique: neither finalization nor re-addressing
    -- follows such a count)
    codigo_almoxarifado_contagem      numeric(6)
);
CREATE INDEX ix_temp_contagem_inventario ON orvex_pcp.temp_contagem_endereco_pallet (id_inventario, numero_contagem);
CREATE INDEX ix_temp_contagem_produto ON orvex_pcp.temp_contagem_endereco_pallet (id_inventario, sequencial_produto);
CREATE INDEX ix_temp_contagem_lote ON orvex_pcp.temp_contagem_endereco_pallet (id_lote_entrada);

CREATE SEQUENCE orvex_pcp.sq_lancamento_estoque;

-- Stock postings. Finishing an inventory posts its adjustments here
-- (id_inventario set); undoing the finish deletes them.
-- tipo_lancamento: "E" entry, "S" exit.
CREATE TABLE orvex_pcp.lancamento_estoque (
    id_lancamento_estoque  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_lancamento_estoque'),
    codigo_empresa         numeric(4)    NOT NULL REFERENCES orvex_fis.empresa,
    codigo_almoxarifado    numeric(6)    NOT NULL REFERENCES orvex_mat.almoxarifado,
    sequencial_produto     numeric(12)   NOT NULL REFERENCES orvex_ven.produto,
    id_lote_entrada        numeric(12)   REFERENCES orvex_pcp.lote_entrada,
    id_inventario          numeric(12)   REFERENCES orvex_pcp.inventario,
    numero_contagem        numeric(3),
    data_lancamento        timestamp(0)  NOT NULL,
    tipo_lancamento        varchar(1)    NOT NULL CHECK (tipo_lancamento IN ('E', 'S')),
    quantidade             numeric(15,3) NOT NULL DEFAULT 0,
    peso                   numeric(15,3) NOT NULL DEFAULT 0,
    custo_unitario         numeric(15,4),
    historico              varchar(200),
    usuario                varchar(63)   NOT NULL DEFAULT session_user
);
CREATE INDEX ix_lancamento_estoque_empresa ON orvex_pcp.lancamento_estoque (codigo_empresa);
CREATE INDEX ix_lancamento_estoque_almox ON orvex_pcp.lancamento_estoque (codigo_almoxarifado, sequencial_produto, data_lancamento);
CREATE INDEX ix_lancamento_estoque_produto ON orvex_pcp.lancamento_estoque (sequencial_produto);
CREATE INDEX ix_lancamento_estoque_lote ON orvex_pcp.lancamento_estoque (id_lote_entrada);
CREATE INDEX ix_lancamento_estoque_inventario ON orvex_pcp.lancamento_estoque (id_inventario);

-- ---------------------------------------------------------------------------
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

-- ---------------------------------------------------------------------------
-- Stock movements: every change the inventory routines make to a box
-- (orvex_pcp.lote_entrada), with the box's values before and after, so that
-- a finalization can be reversed exactly and audited; and the record of each
-- inventory whose stock a finalization adjusted.

CREATE SEQUENCE orvex_pcp.sq_movimento_estoque;

-- One row per finalized inventory. Its presence, not the header's SITUACAO
-- (which the caller writes in the same transaction just before), says that
-- the stock has been adjusted; an adjustment that changed no box still has it.
-- tipo_ajuste: "C" by the counts of boxes, "E" by label reads.
CREATE TABLE orvex_pcp.ajuste_estoque_inventario (
    id_inventario    numeric(12)  PRIMARY KEY REFERENCES orvex_pcp.inventario,
    numero_contagem  numeric(3)   NOT NULL,
    tipo_ajuste      varchar(1)   NOT NULL CHECK (tipo_ajuste IN ('C', 'E')),
    data_ajuste      timestamp(0) NOT NULL,
    usuario          varchar(63)  NOT NULL DEFAULT session_user,
    -- the inventory's date and storeroom when it was finalized: the undo's
    -- "later inventory" rule is judged on them, not on the editable header
    data_inventario      date,
    codigo_almoxarifado  numeric(6)
);
CREATE INDEX ix_ajuste_estoque_almox ON orvex_pcp.ajuste_estoque_inventario (codigo_almoxarifado, data_ajuste);

-- One row per box changed by one routine call.
-- origem: "F" the finalization of the inventory (undone as a whole),
--         "R" re-addressing when a count is released.
-- tipo_movimento (the main change): "B" written off, "R" returned to stock,
--         "M" moved to another address or pallet, "P" weight corrected,
--         "D" released from the inventory's blocking only.
-- The _antes/_depois pairs hold every column of the box the routines change.
-- A release from blocking also wrote id_hist_bloqueio_lote_entrada.
CREATE TABLE orvex_pcp.movimento_estoque (
    id_movimento_estoque           numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_movimento_estoque'),
    id_inventario                  numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario,
    numero_contagem                numeric(3)    NOT NULL,
    origem                         varchar(1)    NOT NULL CHECK (origem IN ('F', 'R')),
    id_lote_entrada                numeric(12)   NOT NULL REFERENCES orvex_pcp.lote_entrada,
    tipo_movimento                 varchar(1)    NOT NULL CHECK (tipo_movimento IN ('B', 'R', 'M', 'P', 'D')),
    codigo_empresa_antes           numeric(4)    NOT NULL,
    codigo_empresa_depois          numeric(4)    NOT NULL,
    codigo_almoxarifado_antes      numeric(6)    NOT NULL,
    codigo_almoxarifado_depois     numeric(6)    NOT NULL,
    id_endereco_almoxarifado_antes numeric(12),
    id_endereco_almoxarifado_depois numeric(12),
    id_pallet_antes                numeric(12),
    id_pallet_depois               numeric(12),
    peso_antes                     numeric(15,3) NOT NULL,
    peso_depois                    numeric(15,3) NOT NULL,
    cancelado_antes                numeric(1)    NOT NULL,
    cancelado_depois               numeric(1)    NOT NULL,
    expedido_antes                 numeric(1)    NOT NULL,
    expedido_depois                numeric(1)    NOT NULL,
    bloqueado_antes                numeric(1)    NOT NULL,
    bloqueado_depois               numeric(1)    NOT NULL,
    data_cancelamento_antes        timestamp(0),
    data_cancelamento_depois       timestamp(0),
    data_expedicao_antes           timestamp(0),
    data_expedicao_depois          timestamp(0),
    id_hist_bloqueio_lote_entrada  numeric(12)   REFERENCES orvex_pcp.hist_bloqueio_lote_entrada,
    data_movimento                 timestamp(0)  NOT NULL,
    usuario                        varchar(63)   NOT NULL DEFAULT session_user
);
CREATE INDEX ix_movimento_estoque_inventario ON orvex_pcp.movimento_estoque (id_inventario, origem);
CREATE INDEX ix_movimento_estoque_lote ON orvex_pcp.movimento_estoque (id_lote_entrada, data_movimento);
CREATE INDEX ix_movimento_estoque_data ON orvex_pcp.movimento_estoque (data_movimento);
CREATE INDEX ix_movimento_estoque_hist ON orvex_pcp.movimento_estoque (id_hist_bloqueio_lote_entrada);

-- The inventory whose routines wrote a blocking history row (null for any
-- other blocking, quality control's say). A box is held by an inventory while
-- its latest history row is that inventory's block; only that hold is the
-- inventory's to lift.
ALTER TABLE orvex_pcp.hist_bloqueio_lote_entrada
    ADD COLUMN id_inventario numeric(12) REFERENCES orvex_pcp.inventario ON DELETE SET NULL;
CREATE INDEX ix_hist_bloqueio_inventario ON orvex_pcp.hist_bloqueio_lote_entrada (id_inventario);

COMMENT ON TABLE orvex_pcp.movimento_estoque IS
    'Changes the inventory routines made to boxes, with before and after values; undoing a finalization restores the before values and removes its rows';

-- Finding a box by the label number read (inventario_codbar.codbar) goes
-- through uk_lote_entrada_caixa; finding the live boxes of a pallet through
-- ix_lote_entrada_pallet.

-- ---------------------------------------------------------------------------
-- pkg_erro.mensagem_erro: the user's text for a raw database message.
--
-- Table-driven. A raw message is matched against the server's message
-- patterns (padrao_mensagem); a violated constraint is looked up in
-- mensagem_restricao, else a short sentence is built from the business names
-- of its tables and columns (descricao_tabela, descricao_coluna). Anything
-- else, our own routines' messages included, passes unchanged.

-- Server message patterns (lc_messages C). The groups capture the names.
-- tipo: U unique, F foreign key on the referencing side (value not found),
--       R foreign key on the referenced side (row still in use),
--       N not-null, C check.
CREATE TABLE pkg_erro.padrao_mensagem (
    id_padrao_mensagem  numeric(4)   PRIMARY KEY,
    tipo                varchar(1)   NOT NULL CHECK (tipo IN ('U', 'F', 'R', 'N', 'C')),
    expressao           varchar(500) NOT NULL,
    grupo_restricao     numeric(1),
    grupo_tabela        numeric(1),
    grupo_coluna        numeric(1),
    grupo_tabela_ref    numeric(1)
);

INSERT INTO pkg_erro.padrao_mensagem VALUES
    (1, 'U', 'duplicate key value violates unique constraint "([^"]+)"', 1, NULL, NULL, NULL),
    (2, 'F', 'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"', 2, 1, NULL, NULL),
    (3, 'R', 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"', 2, 1, NULL, 3),
    (4, 'N', 'null value in column "([^"]+)" of relation "([^"]+)" violates not-null constraint', NULL, 2, 1, NULL),
    (5, 'C', 'new row for relation "([^"]+)" violates check constraint "([^"]+)"', 2, 1, NULL, NULL);

-- Business names of the tables: singular and plural, lower case.
CREATE TABLE pkg_erro.descricao_tabela (
    tabela     varchar(63)  PRIMARY KEY,
    singular   varchar(100) NOT NULL,
    plural     varchar(100) NOT NULL
);

INSERT INTO pkg_erro.descricao_tabela VALUES
    ('permissao_usuario',               'permissão do usuário',              'permissões de usuários'),
    ('permissao_empresa_usuario',       'permissão de empresa do usuário',   'permissões de empresas dos usuários'),
    ('empresa',                         'empresa',                           'empresas'),
    ('verificacao_contabil',            'verificação contábil',              'verificações contábeis'),
    ('unidade_medida',                  'unidade de medida',                 'unidades de medida'),
    ('material',                        'material',                          'materiais'),
    ('almoxarifado',                    'almoxarifado',                      'almoxarifados'),
    ('camara',                          'câmara',                            'câmaras'),
    ('endereco_almoxarifado',           'endereço do almoxarifado',          'endereços dos almoxarifados'),
    ('produto',                         'produto',                           'produtos'),
    ('produto_ean',                     'código EAN do produto',             'códigos EAN dos produtos'),
    ('parametros',                      'parâmetro da empresa',              'parâmetros das empresas'),
    ('setor_industria',                 'setor da indústria',                'setores da indústria'),
    ('motivo_bloqueio',                 'motivo de bloqueio',                'motivos de bloqueio'),
    ('motivo_inventario',               'motivo de inventário',              'motivos de inventário'),
    ('operacao_inventario',             'operação de inventário',            'operações de inventário'),
    ('pallet',                          'pallet',                            'pallets'),
    ('lote_entrada',                    'caixa',                             'caixas'),
    ('hist_bloqueio_lote_entrada',      'histórico de bloqueio da caixa',    'históricos de bloqueio das caixas'),
    ('custo_produto',                   'custo do produto',                  'custos dos produtos'),
    ('inventario',                      'inventário',                        'inventários'),
    ('inventario_endereco',             'endereço do inventário',            'endereços do inventário'),
    ('inventario_produto',              'produto do inventário',             'produtos do inventário'),
    ('inventario_contagem_pallet',      'contagem de pallet do inventário',  'contagens de pallets do inventário'),
    ('inventario_contagem',             'contagem do inventário',            'contagens do inventário'),
    ('inventario_codbar',               'leitura de etiqueta do inventário', 'leituras de etiquetas do inventário'),
    ('inventario_ocorrencias',          'ocorrência do inventário',          'ocorrências do inventário'),
    ('controle_contagem_inventario',    'liberação de contagem do inventário', 'liberações de contagem do inventário'),
    ('temp_contagem_endereco_pallet',   'comparação de contagem do inventário', 'comparações de contagem do inventário'),
    ('lancamento_estoque',              'lançamento de estoque',             'lançamentos de estoque'),
    ('ajuste_estoque_inventario',       'ajuste de estoque do inventário',   'ajustes de estoque dos inventários'),
    ('movimento_estoque',               'movimento de estoque',              'movimentos de estoque'),
    ('integracao_api',                  'API de integração',                 'APIs de integração'),
    ('integracao_recurso',              'recurso de integração',             'recursos de integração'),
    ('integracao_log',                  'registro de integração',            'registros de integração');

-- Business names of columns, with their article ("a operação"), for the
-- not-null and check sentences. A column missing here is named as it is.
CREATE TABLE pkg_erro.descricao_coluna (
    tabela     varchar(63)  NOT NULL,
    coluna     varchar(63)  NOT NULL,
    descricao  varchar(100) NOT NULL,
    PRIMARY KEY (tabela, coluna)
);

INSERT INTO pkg_erro.descricao_coluna VALUES
    ('inventario', 'id_inventario',            'o código do inventário'),
    ('inventario', 'data',                     'a data do inventário'),
    ('inventario', 'codigo_almoxarifado',      'o almoxarifado'),
    ('inventario', 'situacao',                 'a situação'),
    ('inventario', 'custo_medio',              'a origem do custo'),
    ('inventario', 'tipo_operacao',            'o tipo de operação'),
    ('inventario', 'codigo_operacao',          'a operação'),
    ('inventario_endereco', 'id_inventario',   'o inventário'),
    ('inventario_endereco', 'codigo_almoxarifado', 'o almoxarifado'),
    ('inventario_endereco', 'id_endereco_almoxarifado', 'o endereço'),
    ('inventario_endereco', 'privado',         'a marca de endereço privado'),
    ('inventario_produto', 'id_inventario',    'o inventário'),
    ('inventario_produto', 'sequencial_produto', 'o produto'),
    ('inventario_produto', 'atualizar',        'a marca de atualizar'),
    ('inventario_contagem', 'id_inventario_produto', 'o produto do inventário'),
    ('inventario_contagem_pallet', 'id_inventario_endereco', 'o endereço do inventário'),
    ('inventario_codbar', 'id_inventario',     'o inventário'),
    ('inventario_codbar', 'atualizar',         'a marca de atualizar'),
    ('controle_contagem_inventario', 'id_inventario', 'o inventário'),
    ('controle_contagem_inventario', 'numero_contagem_liberada', 'o número da contagem'),
    ('controle_contagem_inventario', 'reenderecar', 'a marca de reendereçar'),
    ('operacao_inventario', 'descricao',       'a descrição'),
    ('operacao_inventario', 'tipo_operacao',   'o tipo de operação'),
    ('operacao_inventario', 'numero_contagem', 'o número de contagens'),
    ('operacao_inventario', 'realizar_contagem_pallet', 'a marca de contagem por pallet'),
    ('operacao_inventario', 'realizar_contagem_endereco', 'a marca de contagem por endereço'),
    ('operacao_inventario', 'ativo',           'a situação (ativo)'),
    ('motivo_inventario', 'descricao',         'a descrição'),
    ('motivo_inventario', 'tipo_operacao',     'o tipo de operação'),
    ('motivo_bloqueio', 'tipo',                'o tipo (bloqueio ou desbloqueio)'),
    ('lote_entrada', 'numero_caixa',           'o número da etiqueta'),
    ('lote_entrada', 'sequencial_produto',     'o produto'),
    ('lote_entrada', 'codigo_almoxarifado',    'o almoxarifado'),
    ('lote_entrada', 'cancelado',              'a marca de cancelada'),
    ('lote_entrada', 'expedido',               'a marca de expedida'),
    ('lote_entrada', 'bloqueado',              'a marca de bloqueada'),
    ('endereco_almoxarifado', 'busca',         'o código do endereço'),
    ('endereco_almoxarifado', 'descricao',     'a descrição do endereço'),
    ('endereco_almoxarifado', 'id_camara',     'a câmara'),
    ('camara', 'descricao',                    'a descrição da câmara'),
    ('produto', 'codigo_produto',              'o código do produto'),
    ('produto', 'descricao',                   'a descrição do produto'),
    ('produto', 'codigo_unidade_medida',       'a unidade de medida'),
    ('produto', 'codigo_material',             'o material'),
    ('almoxarifado', 'nome',                   'o nome do almoxarifado'),
    ('almoxarifado', 'codigo_empresa',         'a empresa'),
    ('lancamento_estoque', 'tipo_lancamento',  'o tipo de lançamento');

-- Messages of named constraints. tipo: V the row violates the constraint
-- (unique, check, or a referenced value that does not exist), R the row is
-- still referenced by the constraint's table (delete or key change refused),
-- N a not-null column, named tabela.coluna.
CREATE TABLE pkg_erro.mensagem_restricao (
    restricao  varchar(130) NOT NULL,
    tipo       varchar(1)   NOT NULL CHECK (tipo IN ('V', 'R', 'N')),
    mensagem   varchar(500) NOT NULL,
    PRIMARY KEY (restricao, tipo)
);

INSERT INTO pkg_erro.mensagem_restricao VALUES
    -- the register shows the same text for this rule (one open inventory per storeroom)
    ('uk_inventario_aberto_almox', 'V', 'Não é possível incluir um novo registro. Existem inventários pendentes'),
    ('uk_inventario_produto', 'V', 'Produto já incluído no inventário.'),
    ('uk_inventario_endereco', 'V', 'Endereço já incluído no inventário.'),
    ('uk_controle_contagem_inventario', 'V', 'Esta contagem já foi liberada para o inventário.'),
    ('uk_lote_entrada_caixa', 'V', 'Já existe uma caixa com este número de etiqueta.'),
    ('uk_produto_codigo', 'V', 'Já existe um produto com este código.'),
    ('uk_camara_codigo', 'V', 'Já existe uma câmara com este código.'),
    ('uk_endereco_almoxarifado_busca', 'V', 'Já existe um endereço com este código no almoxarifado.'),
    ('uk_integracao_api_nome', 'V', 'Já existe uma API de integração com este nome.'),
    ('uk_integracao_recurso_nome', 'V', 'Já existe um recurso com este nome na API de integração.'),
    ('inventario_pkey', 'V', 'Já existe um inventário com este código.'),
    ('ajuste_estoque_inventario_pkey', 'V', 'O estoque deste inventário já foi ajustado pela finalização.'),
    ('inventario_codigo_almoxarifado_fkey', 'V', 'Almoxarifado não cadastrado ou inativo no Sistema!'),
    ('inventario_codigo_operacao_fkey', 'V', 'Operação não cadastrada no Sistema!'),
    ('inventario_id_motivo_inventario_fkey', 'V', 'Motivo Inventário não cadastrado no Sistema!'),
    ('inventario_endereco_id_endereco_almoxarifado_fkey', 'V', 'Endereço inválido ou não cadastrado.'),
    ('inventario_produto_sequencial_produto_fkey', 'V', 'Produto não cadastrado.'),
    ('inventario_endereco_id_inventario_fkey', 'V', 'Inventário não cadastrado; grave o inventário antes de incluir endereços.'),
    ('inventario_produto_id_inventario_fkey', 'V', 'Inventário não cadastrado; grave o inventário antes de incluir produtos.'),
    ('inventario_contagem_id_inventario_produto_fkey', 'R', 'Não é possível excluir o produto do inventário pois já existe contagem realizada do mesmo.'),
    ('inventario_contagem_pallet_id_inventario_endereco_fkey', 'R', 'Não é possível excluir o endereço do inventário pois já existe contagem de pallet realizada nele.'),
    ('inventario_codbar_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem leituras de etiquetas realizadas.'),
    ('controle_contagem_inventario_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem contagens liberadas.'),
    ('ajuste_estoque_inventario_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois o estoque já foi ajustado por ele.'),
    ('movimento_estoque_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem movimentos de estoque dele.'),
    ('lancamento_estoque_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem lançamentos de estoque dele.'),
    ('controle_contagem_inventario_numero_contagem_liberada_check', 'V', 'O número da contagem liberada deve ser 1 ou maior.'),
    ('ck_camara_par_camara', 'V', 'Câmara: informe a posição e o tamanho da câmara juntos, ambos maiores que zero.'),
    ('ck_camara_par_rua', 'V', 'Câmara: informe a posição e o tamanho da rua juntos, ambos maiores que zero.'),
    ('ck_camara_par_coluna', 'V', 'Câmara: informe a posição e o tamanho da coluna juntos, ambos maiores que zero.'),
    ('ck_camara_par_nivel', 'V', 'Câmara: informe a posição e o tamanho do nível juntos, ambos maiores que zero.'),
    ('ck_camara_par_apto', 'V', 'Câmara: informe a posição e o tamanho do apartamento juntos, ambos maiores que zero.'),
    ('inventario.codigo_operacao', 'N', 'Atenção! É Necessário informar a Operação para inventário! '),
    ('inventario.codigo_almoxarifado', 'N', 'Informe o almoxarifado do inventário.');

-- ---------------------------------------------------------------------------
-- The integration log (pkg_integracao.grava_log).
-- Who wrote the row (the login, also through the routine).
ALTER TABLE orvex_mat.integracao_log
    ADD COLUMN usuario varchar(63) NOT NULL DEFAULT session_user;
