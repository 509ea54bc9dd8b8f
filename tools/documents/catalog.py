"""The documents the program carries, read from the program's own catalogue so that the
names and sizes built here can never drift from the ones it delivers."""

import pathlib
import re
from dataclasses import dataclass

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
CATALOG_SOURCE = REPOSITORY / "documents" / "catalog.cpp"
SOURCE_FOLDER = REPOSITORY / "resources" / "documents" / "source"
BINARY_FOLDER = REPOSITORY / "resources" / "documents"

# clang-format may wrap an entry, so any white space can separate the fields.
_ENTRY = re.compile(
    r'\{\s*"Button\d+",\s*"DOC\d+",\s*"(?P<name>[^"]+)",\s*(?P<format>df\w+),\s*(?P<size>\d+)\s*\}'
)


@dataclass(frozen=True)
class Format:
    extension: str
    source_extension: str
    export_filter: str
    stream: str | None  # the stream a compound file of this format must hold


WORD_BINARY = Format("doc", "fodt", "MS Word 97", "WordDocument")
EXCEL_BINARY = Format("xls", "fods", "MS Excel 97", "Workbook")
WORD_OPEN_XML = Format("docx", "fodt", "MS Word 2007 XML", None)

_FORMATS = {
    "dfWordBinary": WORD_BINARY,
    "dfExcelBinary": EXCEL_BINARY,
    "dfWordOpenXml": WORD_OPEN_XML,
}


@dataclass(frozen=True)
class Document:
    name: str
    format: Format
    size: int

    @property
    def title(self) -> str:
        return self.name.rsplit(".", 1)[0]

    def source_in(self, folder: pathlib.Path) -> pathlib.Path:
        return folder / f"{self.title}.{self.format.source_extension}"


def all_documents() -> list[Document]:
    found = [
        Document(m["name"], _FORMATS[m["format"]], int(m["size"]))
        for m in _ENTRY.finditer(CATALOG_SOURCE.read_text(encoding="utf-8"))
    ]
    if len(found) != 18:
        raise SystemExit(f"{CATALOG_SOURCE}: expected 18 catalogue entries, read {len(found)}")
    return found
