#pragma once

#include <QDialog>

// The multi-select search for report selections. No window of this module
// calls it yet: only its shared instance exists.
class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};
