"""Calc reached through LibreOffice's Python bridge: it opens a built workbook, recalculates
it and reads or fills in its cells, so that a check sees the figures as LibreOffice computes
them."""

import contextlib
import os
import pathlib
import signal
import subprocess
import time
import uuid
from collections.abc import Iterator

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException
from com.sun.star.sheet.CellFlags import FORMULA

from .libreoffice import ConversionError, private_instance

_START_SECONDS = 60
_STOP_SECONDS = 30


def _properties(**values) -> tuple:
    return tuple(PropertyValue(Name=name, Value=value) for name, value in values.items())


class Calc:
    def __init__(self, desktop):
        self._desktop = desktop

    @contextlib.contextmanager
    def open(self, path: pathlib.Path):
        """The workbook, recalculated; it is closed unsaved afterwards, so every open starts
        from the file as built."""
        url = uno.systemPathToFileUrl(str(path.resolve()))
        book = self._desktop.loadComponentFromURL(url, "_blank", 0, _properties(Hidden=True))
        if book is None:
            raise ConversionError(f"LibreOffice could not open {path}")
        try:
            book.calculateAll()
            yield book
        finally:
            book.close(True)


    def export(self, source: pathlib.Path, target: pathlib.Path, export_filter: str) -> None:
        """Writes the source in the filter's format with every formula's result computed.

        A formula read from a Flat ODF source keeps, through recalculation, a state in which
        the Excel 97 filter stores a text result as the number 0; entering the formula again
        gives it the state of a formula typed in, whose result the filter stores as computed."""
        with self.open(source) as book:
            properties = book.DocumentProperties
            modified = properties.ModificationDate
            for sheet in book.Sheets:
                protected = sheet.isProtected()
                sheet.unprotect("")  # the sheets are protected without a password
                for a in sheet.queryContentCells(FORMULA).getRangeAddresses():
                    block = sheet.getCellRangeByPosition(
                        a.StartColumn, a.StartRow, a.EndColumn, a.EndRow
                    )
                    block.setFormulaArray(block.getFormulaArray())
                if protected:
                    sheet.protect("")
            book.calculateAll()
            # The source's date, not the build's, so that a rebuild gives the same bytes.
            properties.ModificationDate = modified
            book.setModified(False)
            url = uno.systemPathToFileUrl(str(target.resolve()))
            book.storeToURL(url, _properties(FilterName=export_filter))


def used_area(sheet):
    """The sheet's cells from A1 to the end of its used area."""
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.getRangeAddress()
    return sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow)


def _connect(pipe: str, process: subprocess.Popen):
    context = uno.getComponentContext()
    resolver = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", context
    )
    deadline = time.monotonic() + _START_SECONDS
    while True:
        try:
            remote = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
            return remote.ServiceManager.createInstanceWithContext(
                "com.sun.star.frame.Desktop", remote
            )
        except NoConnectException:
            if process.poll() is not None or time.monotonic() > deadline:
                raise ConversionError("LibreOffice did not accept a connection") from None
            time.sleep(0.2)


@contextlib.contextmanager
def session() -> Iterator[Calc]:
    pipe = f"build-documents-{uuid.uuid4().hex}"
    with private_instance() as (soffice, environment):
        command = [*soffice, "--invisible", f"--accept=pipe,name={pipe};urp;"]
        # A session of its own, so that the office's own child process can be stopped with it.
        process = subprocess.Popen(
            command,
            env=environment,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        desktop = None
        try:
            desktop = _connect(pipe, process)
            yield Calc(desktop)
        finally:
            if desktop is not None:
                with contextlib.suppress(Exception):  # the office may close the bridge first
                    desktop.terminate()
            try:
                process.wait(timeout=_STOP_SECONDS)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
