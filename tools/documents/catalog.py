"""The documents the program carries, read from the list the program's own catalogue is
built from, so that the names built here can never drift from the ones it delivers."""

import pathlib
from dataclasses import dataclass

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
CATALOG_LIST = REPOSITORY / "documents" / "catalog.txt"
SOURCE_FOLDER = REPOSITORY / "resources" / "documents" / "source"
BINARY_FOLDER = REPOSITORY / "resources" / "documents"


@dataclass(frozen=True)
class Format:
    extension: str
    source_extension: str
    export_filter: str
    stream: str | None  # the stream a compound file of this format must hold


WORD_BINARY = Format("doc", "fodt", "MS Word 97", "WordDocument")
EXCEL_BINARY = Format("xls", "fods", "MS Excel 97", "Workbook")
WORD_OPEN_XML = Format("docx", "fodt", "MS Word 2007 XML", None)

# The catalogue tells a document's format by its extension alone.
_FORMATS = {kind.extension: kind for kind in (WORD_BINARY, EXCEL_BINARY, WORD_OPEN_XML)}


@dataclass(frozen=True)
class Document:
    name: str
    format: Format

    @property
    def title(self) -> str:
        return self.name.rsplit(".", 1)[0]

    def source_in(self, folder: pathlib.Path) -> pathlib.Path:
        return folder / f"{self.title}.{self.format.source_extension}"


def all_documents() -> list[Document]:
    """Each line of the list: button, resource, and the file name to the line's end."""
    found = []
    for line in CATALOG_LIST.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        _button, _resource, name = line.split(maxsplit=2)
        found.append(Document(name, _FORMATS[name.rsplit(".", 1)[1]]))
    if len(found) != 18:
        raise SystemExit(f"{CATALOG_LIST}: expected 18 catalogue entries, read {len(found)}")
    return found
