// Saves one document as a click does, without opening it, so that a test can stop a
// real delivery at any of its calls. Exits 1 with the error's message when it fails.
#include "documents/delivery.h"
#include "documents/errors.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const TDocumentEntry* entry = DocumentCatalog::FindByButton(argv[1]);
    if (entry == nullptr)
        return 2;
    // Marks where the delivery begins, for a tracer that counts its calls: a file that
    // is never there, looked for by name.
    if (std::FILE* never = std::fopen("tamblor-delivery-begins", "rb"))
        std::fclose(never);
    try {
        SaveDocument(*entry);
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", error.Message().c_str());
        return 1;
    }
    return 0;
}
