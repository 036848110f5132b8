-- Demo: the ERP's webhook API and a Protheus API, both disabled.
--
-- An API is enabled when its url is set. The demo receiver listens on
-- http://127.0.0.1:8089/api; load with INVENTARIO_WEBHOOK_URL set to that
-- address to enable the webhook, or later:
--   UPDATE orvex_mat.integracao_api SET url = 'http://127.0.0.1:8089/api'
--    WHERE nome = 'TalvorenWebhooks';
-- The HTTP credentials are demo values.

\getenv webhook_url INVENTARIO_WEBHOOK_URL
\if :{?webhook_url}
\else
\set webhook_url ''
\endif

INSERT INTO orvex_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) VALUES
    (1, 'TalvorenWebhooks', nullif(:'webhook_url', ''), 'erp', 'erp-demo'),
    (2, 'Protheus',         NULL,                        NULL,  NULL);

INSERT INTO orvex_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          frequencia, resolve_automatico) VALUES
    (1, 1, 'Inventario', 'inventario', 0, 0),
    (2, 1, 'Produto',    'produto',    0, 0),
    (3, 2, 'INVENTARIO', 'pkg_inventario.integra_protheus_inventario', 0, 0);
