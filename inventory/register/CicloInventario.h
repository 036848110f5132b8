#pragma once

#include <QString>

#include <functional>

class TF_DetailGrid5;

namespace db {
class Field;
class Query;
} // namespace db
namespace ui {
class BusyNote;
}

// The lifecycle of the inventory the detail form shows: start and deactivate
// the counting, finish (the server adjusts the stock, the ERP is notified),
// undo a finish, view the closing. The detail form's buttons call it; it
// opens the closing screens through their openers (telasFechamento()).
//
// Every step that changes the situation saves the header through the form's
// save protocol (Grava, with the step's writes in OnCommit) in one
// transaction that first checks, under a row lock, that the stored situation
// is still the one shown; another desktop's change is refused and shown. On
// failure before the commit the header is read back as stored.
//
// Owns the statements of the finish and the undo (created on first use, as
// children of the form); everything else is the form's, handed over in
// Ligacao.
class CicloInventario {
public:
    // What the lifecycle needs of the detail form.
    struct Ligacao {
        TF_DetailGrid5* janela = nullptr; // not owned: the form (its save, parent of messages)
        db::Query* cabecalho = nullptr;   // not owned: the header (the register's main query)
        db::Query* produtos = nullptr;    // not owned: the product list's query
        db::Query* enderecos = nullptr;   // not owned: the address list's query
        // The controls follow a situation.
        std::function<void(int situacao)> habilita;
        // The register's filter shows headers in that situation too.
        std::function<void(int situacao)> incluiSituacao;
        // Takes the focus off the stock base date, so that a date being typed
        // reaches the header before a start reads it.
        std::function<void()> deixaDataBase;
    };

    explicit CicloInventario(const Ligacao& ligacao);
    CicloInventario(const CicloInventario&) = delete;
    CicloInventario& operator=(const CicloInventario&) = delete;

    // The side buttons: start or deactivate, finish, undo, view the closing.
    void inicia();
    void finaliza();
    void desfaz();
    void visualizaFechamento();

    // Operation code of the last finish ("I") or undo ("D") started here.
    QString Tipo_Operacao;

    void ExecutaFechamento();
    // Finishes the current header (numero_contagem set); raises on failure
    // after restoring it.
    void P_FinalizaInventario();
    void LiberaPrimeiraContagem(int situacao, double idInventario);
    void BloqueiaEnderecosInventario(double idInventario, int operacao);
    void CommitFinalizacao();
    void CommitDesfazFinalizacao();
    void CommitVazio();

private:
    db::Query& cabecalho() const { return *m_ligacao.cabecalho; }
    db::Field& campo(const QString& nome) const;
    int situacao() const;
    void habilita();
    void recarregaCabecalho();
    void gravaConferindo(int situacaoGuardada);
    void gravaComLiberacao(int situacaoGuardada, int nova, double id);
    void mostraProcesso(const QString& texto);
    void desativaContagem(int guardada, bool enderecos);
    void iniciaContagem(bool enderecos);
    void abreFechamentoContagem(bool reabrir);
    // The closing by product, address or pallet finishes with its count.
    void finalizaContagem(int numeroContagem);
    void alteraSituacao(int nova, const QString& descricao, const std::function<void()>& passo,
                        unsigned char operacaoProtheus);
    db::Query& consultaProcessamento(bool desfaz);
    void processaEstoque(bool desfaz);

    Ligacao m_ligacao;
    db::Query* m_processa = nullptr;       // Q_ProcessaInventario, created on first use (child of the form)
    db::Query* m_desfazProcessa = nullptr; // Q_DesfazProcessaInventario, likewise
    ui::BusyNote* m_processo = nullptr;    // not owned: the note of the running finish or undo
};
