"""Checks of a built document: the structure as strict readers see it, the document's title
and language, and the text that LibreOffice shows when it opens the document."""

import io
import pathlib
import re
import struct
import subprocess
import zipfile
from xml.etree import ElementTree

import olefile

from . import compound_file
from .catalog import Document

_ODF_NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
}
_CORE_NS = {"dc": "http://purl.org/dc/elements/1.1/"}


class CheckError(Exception):
    pass


def _expect(document: Document, condition: bool, message: str) -> None:
    if not condition:
        raise CheckError(f"{document.name}: {message}")


def check_file(document: Document, path: pathlib.Path) -> None:
    """Size, format and properties, read without LibreOffice."""
    data = path.read_bytes()
    _expect(document, len(data) == document.size, f"{len(data)} bytes instead of {document.size}")
    if document.format.stream:
        _check_compound_file(document, path, data)
    else:
        _check_package(document, data)


def _check_compound_file(document: Document, path: pathlib.Path, data: bytes) -> None:
    _expect(document, data[:8] == compound_file.SIGNATURE, "no compound file signature")
    try:
        # The strictest level turns every defect olefile notices into an error.
        with olefile.OleFileIO(str(path), raise_defects=olefile.DEFECT_UNSURE) as ole:
            _expect(document, not ole.parsing_issues, f"olefile reports {ole.parsing_issues}")
            stream = document.format.stream
            _expect(document, ole.exists(stream), f"no {stream} stream")
            content = ole.openstream(stream).read()
            metadata = ole.get_metadata()
    except OSError as error:
        raise CheckError(f"{document.name}: olefile rejects it: {error}") from error
    title = metadata.title
    if isinstance(title, bytes):
        title = title.decode(_property_encoding(metadata.codepage))
    _expect(document, title == document.title, f"title {title!r}")
    if stream == "Workbook":
        country = _workbook_country(content)
        _expect(document, country == _RUSSIA, f"the workbook's country is {country}, not Russia")


# A workbook has no document language; its COUNTRY record holds the country of the
# language it was written in, as a telephone country code.
_COUNTRY_RECORD = 0x008C
_RUSSIA = 7


def _workbook_country(workbook: bytes) -> int | None:
    offset = 0
    while offset + 4 <= len(workbook):
        kind, length = struct.unpack_from("<HH", workbook, offset)
        if kind == _COUNTRY_RECORD:
            return struct.unpack_from("<H", workbook, offset + 4)[0]
        offset += 4 + length
    return None


def _property_encoding(codepage: int | None) -> str:
    codepage = (codepage or 1252) & 0xFFFF
    return "utf-8" if codepage == 65001 else f"cp{codepage}"


def _check_package(document: Document, data: bytes) -> None:
    _expect(document, data[:2] == b"PK", "no zip signature")
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        _expect(document, package.testzip() is None, "a damaged zip entry")
        _expect(document, not package.comment, "a zip comment")
        names = package.namelist()
        _expect(document, "word/document.xml" in names, "no word/document.xml")
        core = ElementTree.fromstring(package.read("docProps/core.xml"))
    _expect(document, core.findtext("dc:title", namespaces=_CORE_NS) == document.title, "wrong title")
    _expect(document, core.findtext("dc:language", namespaces=_CORE_NS) == "ru-RU", "language is not ru-RU")


def check_word_language(document: Document, read_back: pathlib.Path) -> None:
    """A Word binary keeps its language in the Normal style, which LibreOffice reads back
    as the Standard paragraph style."""
    root = ElementTree.parse(read_back).getroot()
    style = root.find(".//office:styles/style:style[@style:name='Standard'][@style:family='paragraph']", _ODF_NS)
    text = style.find("style:text-properties", _ODF_NS) if style is not None else None
    language = (text.get(f"{{{_ODF_NS['fo']}}}language"), text.get(f"{{{_ODF_NS['fo']}}}country")) if text is not None else None
    _expect(document, language == ("ru", "RU"), f"the Normal style's language reads back as {language}")


def pdf_words(pdf: pathlib.Path) -> list[str]:
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", str(pdf), "-"], capture_output=True, text=True, check=True)
    return text.stdout.split()


def pdf_title(pdf: pathlib.Path) -> str:
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    found = re.search(r"^Title:\s*(.*)$", info, re.MULTILINE)
    return found[1].strip() if found else ""


def check_rendering(document: Document, built_pdf: pathlib.Path, source_pdf: pathlib.Path) -> None:
    _expect(document, pdf_title(built_pdf) == document.title, f"LibreOffice shows the title {pdf_title(built_pdf)!r}")
    built, source = pdf_words(built_pdf), pdf_words(source_pdf)
    _expect(document, bool(source), "the source shows no text")
    if built != source:
        at = next((i for i, (b, s) in enumerate(zip(built, source)) if b != s), min(len(built), len(source)))
        raise CheckError(
            f"{document.name}: its text differs from the source's at word {at}: "
            f"{' '.join(built[at:at + 8])!r} instead of {' '.join(source[at:at + 8])!r}"
        )
