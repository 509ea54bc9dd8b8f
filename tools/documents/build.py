"""Builds the carried documents from their Flat ODF sources: LibreOffice writes each in its
format, and the result, whose size is its content's, is checked the way a strict reader and
LibreOffice see it before it replaces the committed binary."""

import argparse
import os
import pathlib
import sys
import tempfile
from collections import defaultdict

from . import (
    calc,
    checks,
    conventions,
    libreoffice,
    note_references,
    overview,
    package,
    statement_lines,
    workbooks,
)
from .catalog import (
    BINARY_FOLDER,
    EXCEL_BINARY,
    SOURCE_FOLDER,
    WORD_BINARY,
    Document,
    all_documents,
)

# Checks that only one workbook needs, beside those every workbook gets.
_WORKBOOK_CHECKS = {
    "Таблицы.xls": workbooks.check_transformation_workbook,
    "Отчет о движении денег.xls": workbooks.check_cash_flow,
    "Отчет об изменен.в собств.капитале.xls": workbooks.check_changes_in_equity,
    "Отчет о совок.прибыли.xls": workbooks.check_expenses_by_nature,
}


def _arguments() -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog="build-documents",
        description="Rebuild resources/documents/<file name> from its Flat ODF source.",
    )
    parser.add_argument(
        "names", nargs="*", metavar="file-name", help="catalogue file names (all when none)"
    )
    parser.add_argument(
        "--sources", type=pathlib.Path, default=SOURCE_FOLDER, help="folder of the sources"
    )
    return parser.parse_args()


def _selected(names: list[str]) -> list[Document]:
    documents = all_documents()
    if not names:
        return documents
    by_name = {document.name: document for document in documents}
    unknown = [name for name in names if name not in by_name]
    if unknown:
        raise SystemExit(f"build-documents: not in the catalogue: {', '.join(unknown)}")
    return [by_name[name] for name in dict.fromkeys(names)]


def _export(pairs, out_folder: pathlib.Path) -> dict[str, pathlib.Path]:
    """Writes each source in its document's format: workbooks through Calc, so that they
    store the results their formulas compute, the rest in one conversion per format."""
    sheets = [(d, source) for d, source in pairs if d.format is EXCEL_BINARY]
    outputs = _convert([p for p in pairs if p not in sheets], _export_target, out_folder)
    if sheets:
        with calc.session() as office:
            for document, source in sheets:
                target = out_folder / f"{source.stem}.{document.format.extension}"
                office.export(source, target, document.format.export_filter)
                outputs[document.name] = target
    return outputs


def _convert(pairs, target_of, out_folder: pathlib.Path) -> dict[str, pathlib.Path]:
    """Converts each (document, file) pair, with one LibreOffice run per target format."""
    groups = defaultdict(list)
    for document, file in pairs:
        groups[target_of(document)].append((document, file))
    outputs = {}
    for target, members in groups.items():
        converted = libreoffice.convert([file for _, file in members], target, out_folder)
        outputs.update((document.name, output) for (document, _), output in zip(members, converted))
    return outputs


def _as_carried(document: Document, data: bytes) -> bytes:
    # A compound file comes out of LibreOffice the same for the same source; a package
    # needs its time stamps fixed.
    return data if document.format.stream else package.with_fixed_times(data)


def _export_target(document: Document) -> str:
    return f"{document.format.extension}:{document.format.export_filter}"


def _install(built: pathlib.Path, document: Document) -> None:
    # Replaced in one step, so that a build running beside this one never sees half a file.
    target = BINARY_FOLDER / document.name
    staged = target.with_name(f".{document.name}.{os.getpid()}")
    staged.write_bytes(built.read_bytes())
    os.replace(staged, target)
    print(f"built {target} ({target.stat().st_size} bytes)")


def build(documents: list[Document], sources_folder: pathlib.Path) -> list[str]:
    """Installs every document that passes its checks; returns the failures."""
    sources = {document.name: document.source_in(sources_folder) for document in documents}
    missing = [f"no source {source}" for source in sources.values() if not source.is_file()]
    if missing:
        return missing
    failures = [
        *conventions.check(sources_folder),
        *overview.check(sources_folder),
        *note_references.check(sources_folder),
        *statement_lines.check(sources_folder),
    ]
    if failures:
        return failures
    with tempfile.TemporaryDirectory(prefix="build-documents-") as scratch:
        folder = {}
        for name in ("exported", "built", "built-pdf", "source-pdf", "read-back"):
            folder[name] = pathlib.Path(scratch, name)
            folder[name].mkdir()
        exported = _export([(d, sources[d.name]) for d in documents], folder["exported"])
        built = {}
        for document in documents:
            path = folder["built"] / document.name
            try:
                path.write_bytes(_as_carried(document, exported[document.name].read_bytes()))
                checks.check_file(document, path)
                built[document.name] = (document, path)
            except checks.CheckError as error:
                failures.append(str(error))
        # Opened by LibreOffice: once to compare its text with the source's, and Word
        # binaries once more to read their language back.
        built_pdf = _convert(built.values(), lambda _: "pdf", folder["built-pdf"])
        sources_of_built = [(d, sources[d.name]) for d, _ in built.values()]
        source_pdf = _convert(sources_of_built, lambda _: "pdf", folder["source-pdf"])
        words = [(d, path) for d, path in built.values() if d.format is WORD_BINARY]
        read_back = _convert(words, lambda _: "fodt", folder["read-back"])
        rendered = []
        for document, path in built.values():
            try:
                name = document.name
                checks.check_rendering(document, built_pdf[name], source_pdf[name])
                if document.format is WORD_BINARY:
                    checks.check_word_language(document, read_back[document.name])
                rendered.append((document, path))
            except checks.CheckError as error:
                failures.append(str(error))
        for document, path in _recalculated(rendered, failures):
            _install(path, document)
    return failures


def _recalculated(rendered, failures: list[str]):
    """The documents that pass the workbook checks (documents that are not workbooks pass)."""
    sheets = [(d, path) for d, path in rendered if d.format is EXCEL_BINARY]
    passed = [(d, path) for d, path in rendered if d.format is not EXCEL_BINARY]
    if not sheets:
        return passed
    with calc.session() as office:
        for document, path in sheets:
            try:
                workbooks.check_stored_results(document, path, office)
                workbooks.check_label_heights(document, path, office)
                if extra := _WORKBOOK_CHECKS.get(document.name):
                    extra(document, path, office)
                passed.append((document, path))
            except checks.CheckError as error:
                failures.append(str(error))
    return passed


def main() -> int:
    arguments = _arguments()
    try:
        failures = build(_selected(arguments.names), arguments.sources)
    except libreoffice.ConversionError as error:
        failures = [str(error)]
    for failure in failures:
        print(f"build-documents: {failure}", file=sys.stderr)
    return 1 if failures else 0
