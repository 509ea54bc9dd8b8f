#include "platform/shell.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <langinfo.h>
#include <locale.h>

#include <memory>
#include <string_view>
#include <type_traits>

namespace platform {
namespace {

// Whether the locale the environment names reads text as UTF-8, as the names we write
// are; one that cannot be loaded leaves the launcher in the C locale.
bool EnvironmentReadsUtf8()
{
    const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> locale(
        newlocale(LC_CTYPE_MASK, "", nullptr), &freelocale);
    return locale != nullptr && std::string_view(nl_langinfo_l(CODESET, locale.get())) == "UTF-8";
}

// The launcher and what it starts read the file's name as text of their locale: under
// one of another character set (LANG=C, say) xdg-mime finds no type for a Cyrillic name
// and nothing opens. Their characters are made UTF-8, the rest of the locale kept.
QProcessEnvironment LauncherEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (EnvironmentReadsUtf8())
        return environment;
    if (const QString all = environment.value(QStringLiteral("LC_ALL")); !all.isEmpty()) {
        // LC_ALL stands above every category: the same, as the default of them all.
        for (const QString& name : environment.keys())
            if (name.startsWith(QStringLiteral("LC_")))
                environment.remove(name);
        environment.insert(QStringLiteral("LANG"), all);
    }
    environment.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
    return environment;
}

} // namespace

// xdg-open, as Qt's own desktop services would start it outside a sandbox (inside one,
// the sandbox's xdg-open asks the portal); here its environment can be set. The path
// travels as a URL argument, never through a shell. The window manager decides how the
// application's window comes up, so the owner has no part on this desktop.
std::string OpenWithDefaultApplication(const std::string& path, OwnerWindow)
{
    QProcess launcher;
    launcher.setProgram(QStringLiteral("xdg-open"));
    launcher.setArguments(
        {QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)});
    launcher.setProcessEnvironment(LauncherEnvironment());
    launcher.setStandardInputFile(QProcess::nullDevice());
    if (launcher.startDetached())
        return {};
    return "xdg-open: " + launcher.errorString().toStdString();
}

} // namespace platform
