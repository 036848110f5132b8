/*
 * Routes exceptions to one process-wide handler slot, with a plain message box as the fallback.
 * handleException rethrows the stored exception to learn its type, drops core::Abort and passes
 * the rest to dispatch as a std::exception. dispatch runs the handler, and lastResort takes over
 * when the slot is empty or the handler throws.
 */
#include "ui/Guard.h"

#include "core/Abort.h"
#include "ui/Interaction.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <stdexcept>

namespace ui {

namespace {

ExceptionHandler& installedHandler()
{
    // Built on first use, so a call made during another file's static initialisation still finds a
    // live slot.
    static ExceptionHandler handler;
    return handler;
}

void plainErrorBox(const std::exception& error)
{
    interaction().messageBox(QString::fromUtf8(error.what()), QGuiApplication::applicationDisplayName(), MsgIcon::Error,
                             MsgButtons::Ok);
}

// Shows what the handler could not; a failure here is only logged.
void lastResort(const std::exception& error) noexcept
{
    try {
        plainErrorBox(error);
    } catch (const std::exception& e) {
        qWarning("Unhandled exception (%s) while reporting: %s", e.what(), error.what());
    } catch (...) {
        qWarning("Unhandled exception while reporting: %s", error.what());
    }
}

void dispatch(const std::exception& error) noexcept
{
    // Copy: the handler may replace itself.
    const ExceptionHandler handler = installedHandler();
    if (!handler) {
        lastResort(error);
        return;
    }
    try {
        handler(error);
    } catch (const core::Abort&) {
    } catch (const std::exception& failure) {
        // Shows the handler's own failure, not the error it was given.
        lastResort(failure);
    } catch (...) {
        lastResort(std::runtime_error("Unknown exception in the exception handler"));
    }
}

} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

void handleException(std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        // An exception_ptr hides its type and text; rethrowing lets the catch clauses sort it.
        std::rethrow_exception(error);
    } catch (const core::Abort&) {
        // The silent abort: the action stops, nothing is shown.
    } catch (const std::exception& e) {
        dispatch(e);
    } catch (...) {
        dispatch(std::runtime_error("Unknown exception"));
    }
}

} // namespace ui
