"""Checks of a built document: the structure as strict readers see it, the document's title
and language, and the text that LibreOffice shows when it opens the document."""

import io
import pathlib
import re
import struct
import subprocess
import zipfile
from collections import Counter
from xml.etree import ElementTree

import olefile

from .catalog import EXCEL_BINARY, Document

_ODF = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
}
_OOXML = {
    "dc": "http://purl.org/dc/elements/1.1/",
    "w": "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
}
_COMPOUND_FILE_SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
# A workbook has no document language; its COUNTRY record keeps the country of the locale
# it was written in, as a telephone country code.
_COUNTRY_RECORD = 0x008C
_RUSSIA = 7


class CheckError(Exception):
    pass


def _expect(document: Document, condition: bool, message: str) -> None:
    if not condition:
        raise CheckError(f"{document.name}: {message}")


def check_file(document: Document, path: pathlib.Path) -> None:
    """Structure and properties, read without LibreOffice."""
    data = path.read_bytes()
    if document.format.stream:
        _check_compound_file(document, path, data)
    else:
        _check_package(document, data)


def _check_compound_file(document: Document, path: pathlib.Path, data: bytes) -> None:
    _expect(document, data[:8] == _COMPOUND_FILE_SIGNATURE, "no compound file signature")
    stream = document.format.stream
    try:
        # The strictest level turns every defect olefile notices into an error.
        with olefile.OleFileIO(str(path), raise_defects=olefile.DEFECT_UNSURE) as ole:
            _expect(document, not ole.parsing_issues, f"olefile reports {ole.parsing_issues}")
            _expect(document, ole.exists(stream), f"no {stream} stream")
            content = ole.openstream(stream).read()
            metadata = ole.get_metadata()
    except OSError as error:
        raise CheckError(f"{document.name}: olefile rejects it: {error}") from error
    title = metadata.title
    if isinstance(title, bytes):
        title = title.decode(_property_encoding(metadata.codepage))
    _expect(document, title == document.title, f"the title is {title!r}")
    if stream == "Workbook":
        country = _workbook_country(content)
        _expect(document, country == _RUSSIA, f"the workbook's country is {country}, not Russia")


def _workbook_country(workbook: bytes) -> int | None:
    offset = 0
    while offset + 4 <= len(workbook):
        kind, length = struct.unpack_from("<HH", workbook, offset)
        if kind == _COUNTRY_RECORD:
            return struct.unpack_from("<H", workbook, offset + 4)[0]
        offset += 4 + length
    return None


def _property_encoding(codepage: int | None) -> str:
    codepage = (codepage or 1252) & 0xFFFF  # olefile reads the code page as a signed number
    return "utf-8" if codepage == 65001 else f"cp{codepage}"


def _check_package(document: Document, data: bytes) -> None:
    _expect(document, data[:2] == b"PK", "no zip signature")
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        _expect(document, package.testzip() is None, "a damaged zip entry")
        _expect(document, not package.comment, "a zip comment")
        _expect(document, "word/document.xml" in package.namelist(), "no word/document.xml")
        core = ElementTree.fromstring(package.read("docProps/core.xml"))
        styles = ElementTree.fromstring(package.read("word/styles.xml"))
    title = core.findtext("dc:title", namespaces=_OOXML)
    _expect(document, title == document.title, f"the title is {title!r}")
    language = core.findtext("dc:language", namespaces=_OOXML)
    _expect(document, language == "ru-RU", f"the language property is {language!r}")
    text_language = styles.find("w:docDefaults/w:rPrDefault/w:rPr/w:lang", _OOXML)
    value = text_language.get(f"{{{_OOXML['w']}}}val") if text_language is not None else None
    _expect(document, value == "ru-RU", f"the text's default language is {value!r}")


def check_word_language(document: Document, read_back: pathlib.Path) -> None:
    """A Word binary keeps its language in the Normal style, which LibreOffice reads back
    as the Standard paragraph style."""
    root = ElementTree.parse(read_back).getroot()
    text = root.find(
        ".//office:styles/style:style[@style:name='Standard'][@style:family='paragraph']"
        "/style:text-properties",
        _ODF,
    )
    language = None
    if text is not None:
        language = (text.get(f"{{{_ODF['fo']}}}language"), text.get(f"{{{_ODF['fo']}}}country"))
    _expect(document, language == ("ru", "RU"), f"the Normal style's language is {language}")


def _pdf_words(pdf: pathlib.Path) -> list[str]:
    command = ["pdftotext", "-enc", "UTF-8", str(pdf), "-"]
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()


def _pdf_title(pdf: pathlib.Path) -> str:
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True)
    found = re.search(r"^Title:\s*(.*)$", info.stdout, re.MULTILINE)
    return found[1].strip() if found else ""


def check_rendering(document: Document, built_pdf: pathlib.Path, source_pdf: pathlib.Path) -> None:
    """The built document, opened by LibreOffice, shows the source's title and text."""
    title = _pdf_title(built_pdf)
    _expect(document, title == document.title, f"LibreOffice shows the title {title!r}")
    built, source = _pdf_words(built_pdf), _pdf_words(source_pdf)
    _expect(document, bool(source), "the source shows no text")
    if document.format is EXCEL_BINARY:
        # A sheet's words are compared as a whole: the reading order pdftotext finds in a grid
        # turns on column widths and line breaks that the binary format rounds, and each cell's
        # content is compared on its own by the workbook checks.
        missing, extra = Counter(source) - Counter(built), Counter(built) - Counter(source)
        lacks, adds = sorted(missing.elements())[:8], sorted(extra.elements())[:8]
        _expect(document, not missing and not extra, f"its text lacks {lacks} and adds {adds}")
        return
    if built != source:
        pairs = enumerate(zip(built, source))
        at = next((i for i, (b, s) in pairs if b != s), min(len(built), len(source)))
        raise CheckError(
            f"{document.name}: its text differs from the source's at word {at}: "
            f"{' '.join(built[at:at + 8])!r} instead of {' '.join(source[at:at + 8])!r}"
        )
