-- Schemas and roles of the host database.
--
-- Roles belong to the whole cluster while these files are loaded into several
-- databases of one cluster, so they are created only when missing.

-- Password of the demo login role: environment variable INVENTARIO_PASSWORD,
-- else the demo value.
\getenv inventario_password INVENTARIO_PASSWORD
\if :{?inventario_password}
\else
\set inventario_password inventario
\endif

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'orvex_user') THEN
        CREATE ROLE orvex_user NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'inventario') THEN
        CREATE ROLE inventario LOGIN;
    END IF;
END
$$;

ALTER ROLE inventario LOGIN INHERIT PASSWORD :'inventario_password';
GRANT orvex_user TO inventario;

COMMENT ON ROLE orvex_user IS 'Holds every privilege the ERP users need on the host schemas';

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
