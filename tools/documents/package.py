"""Writes an Office Open XML package again with every entry's time stamp fixed, so that a
rebuild of the same source gives the same bytes (LibreOffice stamps each entry with the
time of the conversion)."""

import io
import zipfile

FIXED_TIME = (2026, 12, 1, 0, 0, 0)


def with_fixed_times(data: bytes) -> bytes:
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        parts = [(entry.filename, package.read(entry)) for entry in package.infolist()]
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as written:
        for name, content in parts:
            written.writestr(zipfile.ZipInfo(name, FIXED_TIME), content, zipfile.ZIP_DEFLATED)
    return buffer.getvalue()
