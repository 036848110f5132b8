#pragma once

#include "forms/base/TF_DetailGrid5.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class Query;
}

// Adds many addresses to the inventory at once: the user names a cold
// chamber and optionally a street, column, level and slot inside it, and the
// host routine includes every matching address of the inventory's storeroom.
//
// Uses none of the detail form's record protocol: no main query, "&Confirmar"
// replaces the save button and "&Novo" is hidden. Confirming runs the
// inclusion in a transaction of its own (or joins the caller's): it commits
// it, or rolls it back on failure and stays open; leaving without confirming
// includes nothing. Created for one showing, for one inventory and storeroom.
class TF_InventarioDetalheIncluirEndereco : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // inclusao: the statement of pkg_inventario.incluir_endereco_almoxarifado
    // (the owner's, which keeps its last parameters).
    TF_InventarioDetalheIncluirEndereco(QWidget* owner, db::Query& inclusao, double idInventario,
                                        double codigoAlmoxarifado);
    ~TF_InventarioDetalheIncluirEndereco() override;

    QLineEdit* Edt_Camara = nullptr;
    QToolButton* Spb_Camara = nullptr;
    QLabel* lblCamara = nullptr;
    QLineEdit* Edt_CamaraRua = nullptr;
    QLineEdit* Edt_CamaraColuna = nullptr;
    QLineEdit* Edt_CamaraNivel = nullptr;
    QLineEdit* Edt_CamaraApto = nullptr;

    // id_camara of the last chamber the lookup found; 0 until one is found.
    double V_Id_Camara = 0;

    void FormShow(QObject* Sender) override;
    void B_GravaClick() override;
    // Whether a typed character may enter the chamber field.
    static bool Edt_CamaraKeyPress(QChar key);
    void Spb_CamaraClick();
    void Edt_CamaraExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Looks up the typed chamber; false (after the warning) when unknown.
    bool procuraCamara();
    QList<QLineEdit*> componentes() const;
    void desabilitaComponentes();

    db::Query& m_inclusao; // not owned
    double m_idInventario = 0;
    double m_codigoAlmoxarifado = 0;
    QString m_camaraProcurada; // the chamber code V_Id_Camara belongs to
};

// The dialog while it is shown.
extern TF_InventarioDetalheIncluirEndereco* F_InventarioDetalheIncluirEndereco;
