/*
 * Holds the Portuguese, Spanish and English texts of the inventory windows and connects a window
 * to them. The constant array is turned once into a lookup table keyed by the Portuguese text, and
 * traducoes hands out that single table. traduzJanela uses it twice: for message boxes, through a
 * translator function it installs, and for the window's own controls, through a language component
 * tied to a dispatcher. The controls must exist before traduzJanela runs, since it works on the
 * window as it finds it.
 */
#include "inventory/common/Traducoes.h"

#include "session/DataModuleLibrary.h"
#include "ui/Interaction.h"
#include "ui/LanguageComponent.h"
#include "ui/WindowTexts.h"

#include <QWidget>

namespace inventario {

namespace {

// One text in the three languages. The pointers refer to string literals, which live as long as
// the program, so the array needs no ownership or cleanup. The field order matters: the rows below
// are filled by position, and a swapped pair would compile and show Spanish where English is
// wanted.
struct Texto {
    const char* pt;
    const char* es;
    const char* en;
};

// A new row needs its Portuguese text exactly as the window or message writes it, with ampersand,
// colon, double or trailing spaces and line breaks. That is why "Finalizar" and "&Finalizar", or
// "Almoxarifado" and "Almoxarifado:", have a row each. A text has one translation for all windows:
// "Fechamento" becomes "Closing" wherever it appears. Messages put together at run time from a
// date or a number have no fixed text to serve as key, so they cannot be listed here.
const Texto textos[] = {
    // Windows
    {"Inventário", "Inventario", "Inventory"},
    {"Detalhes do Inventário", "Detalles del Inventario", "Inventory Details"},
    {"Fechamento Contagem Inventário", "Cierre de Conteo del Inventario", "Inventory Count Closing"},
    {"Fechamento Contagem por Endereço Almoxarifado", "Cierre de Conteo por Dirección del Almacén",
     "Count Closing by Storeroom Address"},
    {"Fechamento Contagem por Produto e Almoxarifado", "Cierre de Conteo por Producto y Almacén",
     "Count Closing by Product and Storeroom"},
    {"Fechamento Inventário", "Cierre del Inventario", "Inventory Closing"},
    {"Incluir Endereços no Inventário", "Incluir Direcciones en el Inventario", "Add Addresses to the Inventory"},
    // Labels, check boxes, group boxes
    {"Empresa", "Empresa", "Company"},
    {"Situação", "Situación", "Status"},
    {"Situação Contagem", "Situación del Conteo", "Count Status"},
    {"Pendente", "Pendiente", "Pending"},
    {"Iniciado", "Iniciado", "Started"},
    {"Finalizado", "Finalizado", "Finished"},
    {"Inventário:", "Inventario:", "Inventory:"},
    {"Almoxarifado", "Almacén", "Storeroom"},
    {"Almoxarifado:", "Almacén:", "Storeroom:"},
    {"Contagem:", "Conteo:", "Count:"},
    {"Data", "Fecha", "Date"},
    {"Início", "Inicio", "Start"},
    {"Fim", "Fin", "End"},
    {"Operação", "Operación", "Operation"},
    {"Motivo", "Motivo", "Reason"},
    {"Data Base", "Fecha Base", "Base Date"},
    {"Data Base Estoque", "Fecha Base del Stock", "Stock Base Date"},
    {"Câmara", "Cámara", "Chamber"},
    {"Marcar todas", "Marcar todas", "Check all"},
    {"Desmarcar todas", "Desmarcar todas", "Uncheck all"},
    {"Inverter", "Invertir", "Invert"},
    {"Selecionar Todos", "Seleccionar Todos", "Select All"},
    {"Desmarcar Todos", "Desmarcar Todos", "Unselect All"},
    {"Inverter Seleção", "Invertir Selección", "Invert Selection"},
    {"Analítico", "Analítico", "Detailed"},
    {"Sintético", "Sintético", "Summary"},
    // Buttons and hints
    {"&Liberar Próxima Contagem", "&Liberar Próximo Conteo", "&Release Next Count"},
    {"Liberar a próxima contagem", "Liberar el próximo conteo", "Release the next count"},
    {"Finalizar", "Finalizar", "Finish"},
    {"&Finalizar", "&Finalizar", "&Finish"},
    {"Finalizar o inventário", "Finalizar el inventario", "Finish the inventory"},
    {"&Reabrir", "&Reabrir", "&Reopen"},
    {"&Sair", "&Salir", "E&xit"},
    {"&Visualiza", "&Visualiza", "&Preview"},
    {"Exibir o relatório em vídeo", "Mostrar el informe en pantalla", "Show the report on screen"},
    {"&Imprime", "&Imprime", "&Print"},
    {"Imprimir o relatório", "Imprimir el informe", "Print the report"},
    {"E&xportar", "E&xportar", "E&xport"},
    {"Exportar", "Exportar", "Export"},
    {"Fechar a janela", "Cerrar la ventana", "Close the window"},
    {"Fechar a tela", "Cerrar la pantalla", "Close the screen"},
    {"Reabrir o inventário", "Reabrir el inventario", "Reopen the inventory"},
    {"Incluir Item", "Incluir Ítem", "Add Item"},
    {"Alterar Item", "Modificar Ítem", "Change Item"},
    {"Excluir Item", "Borrar Ítem", "Delete Item"},
    {"Incluir Vários", "Incluir Varios", "Add Many"},
    {"Incluir todos os produtos do Almoxarifado neste inventário",
     "Incluir todos los productos del Almacén en este inventario",
     "Add every product of the storeroom to this inventory"},
    {"Incluir vários Endereços", "Incluir varias Direcciones", "Add many addresses"},
    {"Iniciar", "Iniciar", "Start"},
    {"Desfazer", "Deshacer", "Undo"},
    {"Fechamento", "Cierre", "Closing"},
    {"&Imprimir", "&Imprimir", "&Print"},
    {"Imprimir a Contagem", "Imprimir el Conteo", "Print the Count"},
    {"&Confirmar", "&Confirmar", "&Confirm"},
    {"Confirmar e fechar a tela", "Confirmar y cerrar la pantalla", "Confirm and close the screen"},
    {"Pesquisar (F3)", "Buscar (F3)", "Search (F3)"},
    // Bands and columns
    {"Produtos", "Productos", "Products"},
    {"Saldo", "Saldo", "Balance"},
    {"Contagem", "Conteo", "Count"},
    {"Diferença", "Diferencia", "Difference"},
    {"Atualizar", "Actualizar", "Update"},
    {"Atualizar Conforme", "Actualizar Según", "Update From"},
    {"Atualizar Conforme Contagem", "Actualizar Según Conteo", "Update From Count"},
    {"Código", "Código", "Code"},
    {"Produto", "Producto", "Product"},
    {"Descrição", "Descripción", "Description"},
    {"Und.", "Und.", "Unit"},
    {"Qtde.", "Cant.", "Qty."},
    {"Quantidade", "Cantidad", "Quantity"},
    {"Peso", "Peso", "Weight"},
    {"Volumes", "Volúmenes", "Boxes"},
    {"Crítica", "Crítica", "Issue"},
    {"CodBar", "Código de Barras", "Barcode"},
    {"Data Leitura", "Fecha de Lectura", "Read Date"},
    {"Usuário", "Usuario", "User"},
    {"Estação Trabalho", "Estación de Trabajo", "Workstation"},
    {"Tipo", "Tipo", "Type"},
    {"Endereço", "Dirección", "Address"},
    {"Pallet", "Palé", "Pallet"},
    {"Etiqueta", "Etiqueta", "Label"},
    {"Estoque", "Stock", "Stock"},
    {"Divergente", "Divergente", "Divergent"},
    {"Contagem Divergente", "Conteo Divergente", "Divergent Count"},
    {"Contagem Idêntica", "Conteo Idéntico", "Identical Count"},
    {"Data Contagem", "Fecha de Conteo", "Count Date"},
    {"Data Produção", "Fecha de Producción", "Production Date"},
    {"Data Validade", "Fecha de Vencimiento", "Expiry Date"},
    {"Operador", "Operador", "Operator"},
    {"Custo do Ajuste", "Costo del Ajuste", "Adjustment Cost"},
    // Message box captions
    {".:: Advertência ::.", ".:: Advertencia ::.", ".:: Warning ::."},
    {".:: Informação ::.", ".:: Información ::.", ".:: Information ::."},
    {".:: Confirmação ::.", ".:: Confirmación ::.", ".:: Confirmation ::."},
    {".:: Erro ::.", ".:: Error ::.", ".:: Error ::."},
    {".:: Processo Concluído ::.", ".:: Proceso Concluido ::.", ".:: Process Completed ::."},
    // Messages
    {"Deseja realizar a liberação para a próxima contagem  ?", "¿Desea liberar el próximo conteo?",
     "Do you want to release the next count?"},
    {"Finalizado com sucesso o processo de Contagem do Inventário!",
     "¡Proceso de Conteo del Inventario finalizado con éxito!", "The inventory count was finished successfully!"},
    {"Reaberto com sucesso o processo de Contagem dos Produtos!",
     "¡Proceso de Conteo de los Productos reabierto con éxito!", "The product count was reopened successfully!"},
    {"O saldo de estoque dos produtos selecionados serão atualizados conforme a contagem realizada.\r\nConfirma?",
     "El saldo de stock de los productos seleccionados se actualizará según el conteo realizado.\r\n¿Confirma?",
     "The stock balance of the selected products will follow the count.\r\nConfirm?"},
    {"Operação não cadastrada no Sistema!", "¡Operación no registrada en el Sistema!",
     "Operation not registered in the system!"},
    {"Motivo Inventário não cadastrado no Sistema!", "¡Motivo de Inventario no registrado en el Sistema!",
     "Inventory reason not registered in the system!"},
    {"Almoxarifado não cadastrado ou inativo no Sistema!", "¡Almacén no registrado o inactivo en el Sistema!",
     "Storeroom not registered or inactive in the system!"},
    {"Processo de inventário ativado!", "¡Proceso de inventario activado!", "Inventory process started!"},
    {"Finalizado com sucesso o processo de Contagem de estoque para este Inventário!",
     "¡Proceso de Conteo de stock finalizado con éxito para este Inventario!",
     "The stock count of this inventory was finished successfully!"},
    {"Desfeito com sucesso o processo de Finalização de Contagem de estoque para este Inventário!",
     "¡Finalización del Conteo de stock deshecha con éxito para este Inventario!",
     "The finish of this inventory's stock count was undone successfully!"},
    {"Exportação concluída! \r\nDeseja visualizar a planilha?", "¡Exportación concluida! \r\n¿Desea ver la planilla?",
     "Export completed! \r\nDo you want to open the spreadsheet?"},
    {"Relatório exportado com sucesso", "Informe exportado con éxito", "Report exported successfully"},
    {"Os Pallets selecionados serão reendereçados. Confirma?",
     "Los Pallets seleccionados serán redireccionados. ¿Confirma?",
     "The selected pallets will be re-addressed. Confirm?"},
    // Closing by product, address or pallet: columns not named elsewhere
    {"Id Câmara", "Id Cámara", "Chamber Id"},
    {"Id Endereço", "Id Dirección", "Address Id"},
};

// Walks the array in order and returns the filled table by value; traducoes keeps the result, so
// this conversion runs once.
core::TextTable montaTabela()
{
    core::TextTable tabela;
    for (const Texto& t : textos) {
        // The literals hold accented letters as UTF-8 bytes. Decoding them as such gives the same
        // characters as the QStringLiteral texts of the windows, without which "Inventário" would
        // not match its own key.
        const QString pt = QString::fromUtf8(t.pt);
        // The Portuguese text goes in twice, first as the key and then as the Portuguese
        // translation, so a lookup in that language gives back the text it was asked for.
        tabela.add(pt, pt, QString::fromUtf8(t.es), QString::fromUtf8(t.en));
    }
    return tabela;
}

} // namespace

// Gives the shared table by reference. It lives until the program ends, so callers such as the
// message translator below can ask for it at any moment without keeping a copy.
const core::TextTable& traducoes()
{
    // A local static is built at the first call, and C++ guarantees that only one thread builds
    // it. Nothing is converted before a window or message first needs a translation.
    static const core::TextTable tabela = montaTabela();
    return tabela;
}

void traduzJanela(QWidget* janela)
{
    // The function captures nothing, neither the window nor the table, so it stays valid after the
    // window that installed it is closed. Each call of traduzJanela installs an equal function
    // again, which makes opening several windows harmless.
    ui::setMessageTranslator([](const QString& texto, int idioma) {
        // Membership is tested first so that a text without a row gives a null string instead of a
        // lookup. For example ".:: Erro ::." is found and translated to idioma, while "Não é
        // possível desativar inventário. Existem leituras realizadas." has no row and gives the
        // null string.
        return traducoes().contains(texto) ? traducoes().text(texto, idioma) : QString();
    });
    // The library data module can be absent, and its pointer is then null. The dispatcher of the
    // ui layer takes its place, so a window can be translated without that module.
    core::LanguageDispatcher* despachante = DataModule_Library ? DataModule_Library->siLangDispatcher_Main
                                                               : ui::languageDispatcher();
    // The window is passed as parent and so owns the component: no delete is needed here, and the
    // link to the dispatcher does not outlast the window.
    auto* componente = new ui::LanguageComponent(janela, despachante);
    componente->setObjectName(QStringLiteral("siLang_Traducoes"));
    // Comes last because it needs both the component and the controls; a control created after
    // this call is not covered by it.
    ui::translateWindow(*componente, janela, traducoes());
}

} // namespace inventario
