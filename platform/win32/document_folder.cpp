/*
 * Returns a fixed absolute path, neither creating the folder nor checking it.
 */
#include "platform/document_folder.h"

namespace platform {

std::string DocumentFolder()
{
    return "c:\\Tamblor";
}

} // namespace platform
