#include "forms/dialogs/SearchDialogs.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
void setUp(QDialog* d, const char* name)
{
    d->setObjectName(QLatin1String(name));
    d->setWindowTitle(QStringLiteral("Pesquisa"));
}
} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent) { setUp(this, "F_PesquisaGlobal"); }
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent) { setUp(this, "F_PesquisaGlobal2"); }
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent) { setUp(this, "F_PesquisaGlobal5"); }
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : QDialog(parent) { setUp(this, "F_PesquisaGlobal5Report"); }
