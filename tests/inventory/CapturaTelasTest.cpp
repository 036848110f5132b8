// Not a check: with INV_GRAB_DIR set, saves pictures of the detail form in
// both modes and of the chamber dialog for a person to look at.

#include "InventarioFixture.h"

#include "inventory/TF_InventarioDetalheIncluirEndereco.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

namespace {

class CapturaTelas : public InventarioFixture {};

TEST_F(CapturaTelas, DetalheEDialogo)
{
    // Without the variable the case is skipped, so ordinary runs write no files.
    const QString dir = qEnvironmentVariable("INV_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "INV_GRAB_DIR not set";
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    // Six different addresses: i = 1 gives R01-C02-N1, i = 3 gives R02-C01-N1 and i = 6 gives
    // R03-C01-N1.
    for (int i = 1; i <= 6; ++i)
        endereco(almox, cam, i, QStringLiteral("R0%1-C0%2-N1").arg(1 + i / 3).arg(i % 3 + 1));
    const qlonglong porEndereco = inventario(almox, operacao(0, QStringLiteral("C"), true));
    exec(QStringLiteral("select pkg_inventario.incluir_endereco_almoxarifado($1, $2, $3, '', '', '', '')"),
         {porEndereco, almox, cam});
    // The second storeroom and operation take k = 1, because k = 0 would repeat the keys made
    // above.
    const qlonglong almox2 = almoxarifado(1, 1);
    const qlonglong porProduto = inventario(almox2, operacao(1));
    for (int i = 1; i <= 4; ++i)
        inventarioProduto(porProduto, produto(i));

    TF_Inventario& r = registro();
    r.resize(927, 563);
    // Lets pending layout and paint events run, so the picture shows the finished window.
    QCoreApplication::processEvents();
    r.grab().save(dir + QStringLiteral("/registro.png"));
    for (auto [id, nome] : {std::pair{porEndereco, "detalhe-enderecos"}, std::pair{porProduto, "detalhe-produtos"}}) {
        ASSERT_TRUE(vaiPara(id));
        // The script is registered before B_AlteraClick opens the form, as it has to run while the
        // form is shown. The chamber dialog is scripted the same way, from inside, before its
        // button is clicked.
        seam->expectModal(QStringLiteral("F_InventarioDetalhe"), [&, nome = nome](QDialog& w) {
            auto& d = static_cast<TF_InventarioDetalhe&>(w);
            QCoreApplication::processEvents();
            w.grab().save(dir + QStringLiteral("/%1.png").arg(QString::fromLatin1(nome)));
            if (id == porEndereco) {
                seam->expectModal(QStringLiteral("F_InventarioDetalheIncluirEndereco"), [&](QDialog& c) {
                    auto& e = static_cast<TF_InventarioDetalheIncluirEndereco&>(c);
                    e.Edt_Camara->setText(QString::number(cam));
                    // Setting the text from code moves no focus, so the exit handler is called
                    // directly.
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
