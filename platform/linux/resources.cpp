/*
 * Looks up files compiled into the executable through Qt's resource system: both functions turn
 * the type into a folder path, one to view a single entry's bytes, the other to list the entry
 * names there.
 */
#include "platform/resources.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QString>

// The executable's resource trees are compiled in by rcc as ":/<type>/<name>".
namespace platform {
namespace {

QString ResourceFolder(std::string_view type)
{
    // The size is passed because a string_view need not end in a null; "icons" gives ":/icons".
    return QStringLiteral(":/") + QString::fromUtf8(type.data(), qsizetype(type.size()));
}

} // namespace

std::optional<std::span<const std::byte>> FindEmbeddedResource(std::string_view type,
                                                               std::string_view name)
{
    const QString path = ResourceFolder(type) + QLatin1Char('/') +
                         QString::fromUtf8(name.data(), qsizetype(name.size()));
    // A folder in the tree counts as valid too, so isFile() is also asked.
    const QResource resource(path);
    // A compressed entry's data() holds the compressed bytes, not the document.
    if (!resource.isValid() || !QFileInfo(path).isFile() ||
        resource.compressionAlgorithm() != QResource::NoCompression)
        return std::nullopt;
    // The view outlives the local QResource, since uncompressed data() points into the registered
    // resource data.
    return std::span(reinterpret_cast<const std::byte*>(resource.data()),
                     std::size_t(resource.size()));
}

std::vector<std::string> EmbeddedResourceNames(std::string_view type)
{
    std::vector<std::string> names;
    const QStringList entries = QDir(ResourceFolder(type)).entryList(QDir::Files, QDir::Name);
    for (const QString& entry : entries)
        names.push_back(entry.toStdString());
    return names;
}

} // namespace platform
