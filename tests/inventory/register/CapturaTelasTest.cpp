// Not a check: with INV_GRAB_DIR set, saves pictures of the register (after a
// company pick and after a language switch), of the detail form in both modes
// and with a new address row, and of the chamber dialog with a typed code, for
// a person to look at.

#include "InventarioFixture.h"

#include "core/LanguageDispatcher.h"
#include "inventory/register/TF_InventarioDetalheIncluirEndereco.h"
#include "ui/DataGrid.h"
#include "ui/DbLookupCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

namespace {

// Seeds one inventory counted by address and one by product, then drives the register with mouse
// events and saves a PNG at successive stages. The detail form is opened from the register for
// both inventories in turn, and the chamber dialog from the detail form of the first. Both are
// modal, so the work inside them is handed to the seam as a callback before the click that opens
// them. Without INV_GRAB_DIR the test skips before it seeds anything.
class CapturaTelas : public InventarioFixture {};

TEST_F(CapturaTelas, DetalheEDialogo)
{
    const QString dir = qEnvironmentVariable("INV_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "INV_GRAB_DIR not set";
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    // The codes fill a grid of three columns: i = 1 gives R01-C02, i = 2 gives R01-C03, i = 3
    // starts the next row with R02-C01, and i = 6 gives R03-C01. The six are distinct.
    for (int i = 1; i <= 6; ++i)
        endereco(almox, cam, i, QStringLiteral("R0%1-C0%2-N1").arg(1 + i / 3).arg(i % 3 + 1));
    const qlonglong porEndereco = inventario(almox, operacao(0, QStringLiteral("C"), true));
    exec(QStringLiteral("select pkg_inventario.incluir_endereco_almoxarifado($1, $2, $3, '', '', '', '')"),
         {porEndereco, almox, cam});
    const qlonglong almox2 = almoxarifado(1, 1);
    const qlonglong porProduto = inventario(almox2, operacao(1));
    for (int i = 1; i <= 4; ++i)
        inventarioProduto(porProduto, produto(i));

    TF_Inventario& r = registro();
    r.resize(927, 563);
    QCoreApplication::processEvents();
    r.grab().save(dir + QStringLiteral("/registro.png"));

    // Company picked with the mouse: "(02) ..." then back to "(01) ...".
    for (int empresa : {2, 1}) {
        QTest::mouseClick(r.ComboEmpresa, Qt::LeftButton);
        QAbstractItemView* v = r.ComboEmpresa->view();
        const int linha = r.ComboEmpresa->findData(empresa);
        const QRect rect = v->visualRect(v->model()->index(linha, 0));
        // The click above has opened the popup, so the row has a place on screen; the move puts
        // the highlight under the pointer before the click picks the row.
        QTest::mouseMove(v->viewport(), rect.center());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
        r.grab().save(dir + QStringLiteral("/registro-empresa-%1.png").arg(empresa));
    }
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(2);
    QCoreApplication::processEvents();
    r.grab().save(dir + QStringLiteral("/registro-espanhol.png"));
    // Back to language 1, so the detail and chamber pictures below are not taken in Spanish.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
    for (auto [id, nome] : {std::pair{porEndereco, "detalhe-enderecos"}, std::pair{porProduto, "detalhe-produtos"}}) {
        ASSERT_TRUE(vaiPara(id));
        seam->expectModal(QStringLiteral("F_InventarioDetalhe"), [&, nome = nome](QDialog& w) {
            auto& d = static_cast<TF_InventarioDetalhe&>(w);
            QCoreApplication::processEvents();
            w.grab().save(dir + QStringLiteral("/%1.png").arg(QString::fromLatin1(nome)));
            if (id == porEndereco) {
                // A new row, its code typed.
                QTest::mouseClick(d.b_adiciona, Qt::LeftButton);
                QTest::keyClick(d.cxGrid_InventarioEndereco->view(), '7');
                QCoreApplication::processEvents();
                w.grab().save(dir + QStringLiteral("/detalhe-novo-endereco.png"));
                // Escape goes to the cell editor, which holds the focus after the typed digit. The
                // row is then cancelled, so the chamber dialog opens without a half-typed address
                // pending.
                if (auto* editor = QApplication::focusWidget())
                    QTest::keyClick(editor, Qt::Key_Escape);
                d.Q_InventarioEndereco->cancel();
                seam->expectModal(QStringLiteral("F_InventarioDetalheIncluirEndereco"), [&](QDialog& c) {
                    auto& e = static_cast<TF_InventarioDetalheIncluirEndereco&>(c);
                    QTest::keyClicks(e.Edt_Camara, QString::number(cam));
                    QCoreApplication::processEvents();
                    c.grab().save(dir + QStringLiteral("/camara-digitada.png"));
                    // Calling the exit handler directly gives two pictures: the code as typed,
                    // then what the handler makes of it.
                    e.Edt_CamaraExit();
                    QCoreApplication::processEvents();
                    c.grab().save(dir + QStringLiteral("/camara.png"));
                });
                d.b_IncluiProdutosAlmoxarifado->click();
            }
        });
        r.B_AlteraClick();
    }
}

} // namespace
