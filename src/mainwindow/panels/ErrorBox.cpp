/*
 * Runs a procedure and turns what it throws into one message box and a false result, so callers
 * need no try blocks of their own. The style functions choose title, icon and the words for a
 * cancel; withErrorBox() picks the box by the type of the exception.
 */
#include "ErrorBox.h"

#include "download/DownloadErrors.h"
#include "platform/net/HttpClient.h"

#include <QCoreApplication>
#include <new>

namespace orvane {

namespace {

AppError asAppError(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return AppError(7, QStringLiteral("Out of memory"));
    return AppError(5, QString::fromLocal8Bit(error.what()));
}

} // namespace

ErrorBoxStyle viewErrorBox() {
    return {QCoreApplication::applicationName(), MessageBox::Icon::None};
}

ErrorBoxStyle downloadErrorBox() {
    // The downloads replace a table all or nothing, so a cancelled one has left the copy as it was.
    return {QString(), MessageBox::Icon::Information,
            QStringLiteral("Download cancelled; the local copy is unchanged")};
}

ErrorBoxStyle manageErrorBox() {
    return {QCoreApplication::applicationName(), MessageBox::Icon::Information};
}

// Handlers are tried in order, so the specially worded cases come first and std::exception last. A
// true result means the procedure ran to its end; callers use it to decide whether to go on.
bool withErrorBox(QWidget* parent, const ErrorBoxStyle& style, const std::function<void()>& procedure) {
    try {
        procedure();
        return true;
    } catch (const ServiceStatusError& error) {
        MessageBox::show(parent, error.description(), style.title, style.icon);
    } catch (const HttpError& error) {
        if (error.number() == HttpErrorCancelled && !style.cancelledText.isEmpty())
            MessageBox::show(parent, style.cancelledText, style.title, style.icon);
        else
            MessageBox::showError(parent, error, style.title, style.icon);
    } catch (const AppError& error) {
        MessageBox::showError(parent, error, style.title, style.icon);
    } catch (const std::exception& error) {
        MessageBox::showError(parent, asAppError(error), style.title, style.icon);
    }
    return false;
}

} // namespace orvane
