#pragma once

#include "Aviso.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace coleta {

class EntradaLeitor;
class Estacao;

// The counting screen: the count and address at the top, the feedback of the
// last scan in large type on its colour, the scan field, the counters, this
// address's scans, and the buttons (large, for gloves).
class PaginaLeitura : public QWidget {
    Q_OBJECT
public:
    PaginaLeitura(Estacao& estacao, QWidget* parent = nullptr);

    void mostra(const Aviso& a);
    void atualiza();
    EntradaLeitor* entrada() const { return E_Leitura; }

    QLabel* L_Titulo = nullptr;
    QLabel* L_Endereco = nullptr;
    QLabel* L_Aviso = nullptr;
    QLabel* L_Detalhe = nullptr;
    QWidget* P_Aviso = nullptr;
    EntradaLeitor* E_Leitura = nullptr;
    QLabel* L_Contadores = nullptr;
    QLabel* L_Conexao = nullptr;
    QListWidget* LB_Leituras = nullptr;
    QPushButton* B_Desfazer = nullptr;
    QPushButton* B_TrocarEndereco = nullptr;
    QPushButton* B_Enviar = nullptr;
    QPushButton* B_Encerrar = nullptr;

signals:
    void encerrar();
    void enviar();

private:
    void lida(const QString& bruta);

    Estacao& m_estacao;
};

} // namespace coleta
