"""Builds the carried documents from their Flat ODF sources: LibreOffice writes each in its
format, the file is grown to the catalogue's exact size, and the result is checked the way a
strict reader and LibreOffice see it before it replaces the committed binary."""

import argparse
import os
import pathlib
import sys
import tempfile
from collections import defaultdict

from . import checks, compound_file, libreoffice, package
from .catalog import BINARY_FOLDER, SOURCE_FOLDER, WORD_BINARY, Document, all_documents


def _arguments() -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog="build-documents",
        description="Rebuild resources/documents/<name> from resources/documents/source/.",
    )
    parser.add_argument("names", nargs="*", metavar="file-name", help="catalogue file names; all when none")
    parser.add_argument("--sources", type=pathlib.Path, default=SOURCE_FOLDER, help="folder of the Flat ODF sources")
    return parser.parse_args()


def _selected(names: list[str]) -> list[Document]:
    documents = all_documents()
    if not names:
        return documents
    by_name = {document.name: document for document in documents}
    unknown = [name for name in names if name not in by_name]
    if unknown:
        raise SystemExit(f"not in the catalogue: {', '.join(unknown)}")
    return [by_name[name] for name in dict.fromkeys(names)]


def _convert_by_format(documents, files, target_of, out_folder) -> dict[str, pathlib.Path]:
    """Converts files[i] of documents[i], one LibreOffice run per target."""
    groups = defaultdict(list)
    for document, file in zip(documents, files):
        groups[target_of(document)].append((document, file))
    outputs = {}
    for target, members in groups.items():
        converted = libreoffice.convert([file for _, file in members], target, out_folder)
        outputs.update((document.name, output) for (document, _), output in zip(members, converted))
    return outputs


def _pad(document: Document, data: bytes) -> bytes:
    padding = compound_file if document.format.stream else package
    try:
        return padding.pad(data, document.size)
    except (compound_file.PaddingError, package.PaddingError) as error:
        raise checks.CheckError(f"{document.name}: {error}") from error


def build(documents: list[Document], sources_folder: pathlib.Path) -> list[str]:
    """Writes every document that passes its checks; returns the failures."""
    sources = [document.source_in(sources_folder) for document in documents]
    missing = [str(source) for source in sources if not source.is_file()]
    if missing:
        return [f"no source {source}" for source in missing]
    failures = []
    with tempfile.TemporaryDirectory(prefix="build-documents-") as scratch:
        folders = {name: pathlib.Path(scratch, name) for name in ("exported", "built", "built-pdf", "source-pdf", "read-back")}
        for folder in folders.values():
            folder.mkdir()
        exported = _convert_by_format(
            documents, sources, lambda d: f"{d.format.extension}:{d.format.export_filter}", folders["exported"]
        )
        built, passed = [], []
        for document in documents:
            path = folders["built"] / document.name
            try:
                path.write_bytes(_pad(document, exported[document.name].read_bytes()))
                checks.check_file(document, path)
            except checks.CheckError as error:
                failures.append(str(error))
                continue
            built.append(path)
            passed.append(document)
        if passed:
            built_pdf = _convert_by_format(passed, built, lambda d: "pdf", folders["built-pdf"])
            passed_sources = [document.source_in(sources_folder) for document in passed]
            source_pdf = _convert_by_format(passed, passed_sources, lambda d: "pdf", folders["source-pdf"])
            words = [(document, path) for document, path in zip(passed, built) if document.format is WORD_BINARY]
            read_back = _convert_by_format(*zip(*words), lambda d: "fodt", folders["read-back"]) if words else {}
        for document, path in zip(passed, built):
            try:
                checks.check_rendering(document, built_pdf[document.name], source_pdf[document.name])
                if document.name in read_back:
                    checks.check_word_language(document, read_back[document.name])
            except checks.CheckError as error:
                failures.append(str(error))
                continue
            target = BINARY_FOLDER / document.name
            staged = target.with_name(f".{document.name}.{os.getpid()}")
            staged.write_bytes(path.read_bytes())
            os.replace(staged, target)
            print(f"built {target.relative_to(BINARY_FOLDER.parents[1])} ({document.size} bytes)")
    return failures


def main() -> int:
    arguments = _arguments()
    try:
        failures = build(_selected(arguments.names), arguments.sources)
    except libreoffice.ConversionError as error:
        failures = [str(error)]
    for failure in failures:
        print(f"build-documents: {failure}", file=sys.stderr)
    return 1 if failures else 0
