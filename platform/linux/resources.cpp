#include "platform/resources.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QString>

// The documents are compiled into the executable by rcc as a resource tree
// ":/<type>/<name>"; naming the tree here makes the linker keep it.
static void LinkDocumentResources()
{
    Q_INIT_RESOURCE(documents);
}

namespace platform {
namespace {

void EnsureLinked()
{
    static const bool linked = (LinkDocumentResources(), true);
    (void)linked;
}

QString ResourceFolder(std::string_view type)
{
    return QStringLiteral(":/") + QString::fromUtf8(type.data(), qsizetype(type.size()));
}

} // namespace

std::optional<std::span<const std::byte>> FindEmbeddedResource(std::string_view type,
                                                               std::string_view name)
{
    EnsureLinked();
    const QString path = ResourceFolder(type) + QLatin1Char('/') +
                         QString::fromUtf8(name.data(), qsizetype(name.size()));
    const QResource resource(path);
    // A compressed entry's data() holds the compressed bytes, not the document.
    if (!resource.isValid() || !QFileInfo(path).isFile() ||
        resource.compressionAlgorithm() != QResource::NoCompression)
        return std::nullopt;
    return std::span(reinterpret_cast<const std::byte*>(resource.data()),
                     std::size_t(resource.size()));
}

std::vector<std::string> EmbeddedResourceNames(std::string_view type)
{
    EnsureLinked();
    std::vector<std::string> names;
    const QStringList entries = QDir(ResourceFolder(type)).entryList(QDir::Files, QDir::Name);
    for (const QString& entry : entries)
        names.push_back(entry.toStdString());
    return names;
}

} // namespace platform
