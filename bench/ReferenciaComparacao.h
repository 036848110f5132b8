/*
 * Replaces the comparison rows in one transaction, deleting the old ones and inserting the result
 * of a single join, to give a time the routine can be measured against. Inventory, count and
 * storeroom are literals, so the text takes no parameters and fits only data that uses 1 for all
 * three.
 */
#pragma once

// Bare counterpart of gera_temp_contagem_endereco for inventory 1 of the
// stock benchmarks (by pallet and address, count 1): the same comparison rows
// replaced, without the routine's checks and scope rules.
namespace bench {

// The full join on the box keeps boxes present on one side only. A live box of 20 kg that was not
// counted gets stock volume 1 and weight 20, count volume and weight 0, and a null count address;
// a cancelled box that was counted gets the reverse, because e takes live boxes only. Since either
// side can be null, l is joined through coalesce to supply product and counted weight.
inline const char* const GeraTempReferencia = R"SQL(
begin;
delete from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = 1 and numero_contagem = 1;
insert into orvex_pcp.temp_contagem_endereco_pallet
       (id_inventario, numero_contagem, id_lote_entrada, sequencial_produto, codigo_almoxarifado,
        id_end_almoxarifado_estoque, id_camara_estoque, id_pallet_estoque, volume_estoque, peso_estoque,
        id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem, volume_contagem, peso_contagem,
        id_inventario_contagem_pallet, volume_contagem_pallet, peso_contagem_pallet, realizar_contagem_pallet,
        realizar_contagem_endereco)
select 1, 1, l.id_lote_entrada, l.sequencial_produto, 1,
       e.id_endereco_almoxarifado, ee.id_camara, e.id_pallet, case when e.id_lote_entrada is null then 0 else 1 end,
       coalesce(e.peso, 0), c.id_endereco_almoxarifado, ec.id_camara, c.id_pallet,
       case when c.id_lote_entrada is null then 0 else 1 end, case when c.id_lote_entrada is null then 0 else l.peso end,
       c.id_inventario_contagem_pallet, cp.volume, cp.peso, 1, 1
  from (select l.* from orvex_pcp.inventario_endereco ie
          join orvex_pcp.lote_entrada l on l.id_endereco_almoxarifado = ie.id_endereco_almoxarifado
         where ie.id_inventario = 1 and l.cancelado = 0 and l.expedido = 0) e
  full join (select ic.* from orvex_pcp.inventario_produto ip
               join orvex_pcp.inventario_contagem ic on ic.id_inventario_produto = ip.id_inventario_produto
              where ip.id_inventario = 1 and ic.numero_contagem = 1) c on c.id_lote_entrada = e.id_lote_entrada
  join orvex_pcp.lote_entrada l on l.id_lote_entrada = coalesce(e.id_lote_entrada, c.id_lote_entrada)
  left join orvex_mat.endereco_almoxarifado ee on ee.id_endereco_almoxarifado = e.id_endereco_almoxarifado
  left join orvex_mat.endereco_almoxarifado ec on ec.id_endereco_almoxarifado = c.id_endereco_almoxarifado
  left join orvex_pcp.inventario_contagem_pallet cp on cp.id_inventario_contagem_pallet = c.id_inventario_contagem_pallet;
commit;
)SQL";

} // namespace bench
