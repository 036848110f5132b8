#pragma once

#include "Servidor.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace coleta {

class Diario;
class Estacao;
class PaginaLeitura;

// The counting station's window, for a touch screen or a handheld: the login
// (a login of the stations' role), the choice of a released count, and the
// counting screen. While the server is out of reach it probes it in the
// background and sends the waiting scans when it answers.
class TF_Estacao : public QWidget {
    Q_OBJECT
public:
    TF_Estacao(const QString& conninfo, Diario& diario, const QString& maquina, double toleranciaKg,
               QWidget* parent = nullptr);
    ~TF_Estacao() override;

    // Logs in with the user and password typed (also what B_Entrar does).
    void entra();
    Estacao* estacao() const { return m_estacao.get(); }
    PaginaLeitura* paginaLeitura() const { return m_leitura; }

    QStackedWidget* Paginas = nullptr;
    QLineEdit* E_Usuario = nullptr;
    QLineEdit* E_Senha = nullptr;
    QPushButton* B_Entrar = nullptr;
    QLabel* L_Entrada = nullptr;
    QWidget* P_Contagens = nullptr;
    QLabel* L_Contagens = nullptr;
    QPushButton* B_Atualizar = nullptr;

    // How often the server is probed while it is out of reach (ms).
    void setIntervaloSonda(int ms);

private:
    QWidget* criaEntrada();
    QWidget* criaEscolha();
    void listaContagens();
    void escolhe(const ContagemAberta& c);
    void voltaParaEscolha();
    void sonda();
    void aposSonda(bool responde);
    // Sends the backlog a slice at a time, letting the window work between.
    void envia();

    QString m_conninfo;
    Diario& m_diario;
    QString m_maquina;
    double m_tolerancia;
    std::unique_ptr<Servidor> m_servidor;
    std::unique_ptr<Estacao> m_estacao;
    PaginaLeitura* m_leitura = nullptr;
    QVBoxLayout* m_botoes = nullptr;
    QTimer* m_timer = nullptr;
    bool m_sondando = false;
    bool m_enviando = false;
};

} // namespace coleta
