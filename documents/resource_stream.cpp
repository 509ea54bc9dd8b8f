/*
 * Finds an embedded document by name during construction, so a stream exists only if its resource
 * was found.
 */
#include "documents/resource_stream.h"

#include "documents/catalog.h"
#include "documents/errors.h"
#include "platform/resources.h"

TResourceStream::TResourceStream(std::string_view resourceName)
{
    const auto found = platform::FindEmbeddedResource(kDocumentResourceType, resourceName);
    if (!found)
        throw EResNotFound(resourceName);
    bytes_ = *found;
}
