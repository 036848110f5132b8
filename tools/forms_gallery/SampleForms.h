#pragma once

#include "forms/base/TF_Consult_Form5.h"
#include "forms/base/TF_DetailGrid5.h"
#include "forms/base/TF_EntryGrid5.h"

namespace ui {
class DbEdit;
}

namespace gallery {

class AlmoxarifadoDetalhe;

// A browse form over the storerooms, editing them in AlmoxarifadoDetalhe.
class Almoxarifados : public TF_EntryGrid5 {
public:
    Almoxarifados();
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;

    ui::DataGrid* cxGrdAlmoxarifado = nullptr;
    AlmoxarifadoDetalhe* F_Detalhe = nullptr; // owned (Qt child)
};

// The detail form of a storeroom: code, name and company.
class AlmoxarifadoDetalhe : public TF_DetailGrid5 {
public:
    explicit AlmoxarifadoDetalhe(Almoxarifados* registro);

    ui::DbEdit* dbCodigo = nullptr;
    ui::DbEdit* dbNome = nullptr;
    ui::DbEdit* dbEmpresa = nullptr;
    ui::DbEdit* dbRazaoSocial = nullptr;
};

// A consult form over the products.
class ConsultaProdutos : public TF_Consult_Form5 {
public:
    ConsultaProdutos();

    db::Query* Q_Produto = nullptr;
    ui::DataGrid* cxGrdProduto = nullptr;
};

} // namespace gallery
