"""Grows an Office Open XML package to an exact size from inside.

LibreOffice refuses a package whose zip comment is long, so the extra bytes go into white
space after the root element of one XML part, which is stored uncompressed so that every
byte of white space adds exactly one byte to the file. All entries get a fixed time stamp
so that a rebuild gives the same bytes."""

import io
import zipfile

from .padding_errors import ContentTooBig, PaddingError

PADDED_PART = "docProps/app.xml"
FIXED_TIME = (2026, 12, 1, 0, 0, 0)


def _write(parts: list[tuple[str, bytes]], padding: int) -> bytes:
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as package:
        for name, content in parts:
            entry = zipfile.ZipInfo(name, FIXED_TIME)
            if name == PADDED_PART:
                entry.compress_type = zipfile.ZIP_STORED
                content = content.rstrip() + b"\n" + b" " * padding
            else:
                entry.compress_type = zipfile.ZIP_DEFLATED
            package.writestr(entry, content)
    return buffer.getvalue()


def pad(data: bytes, size: int) -> bytes:
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        parts = [(entry.filename, package.read(entry)) for entry in package.infolist()]
    if PADDED_PART not in dict(parts):
        raise PaddingError(f"the package has no {PADDED_PART}")
    unpadded = _write(parts, 0)
    if len(unpadded) > size:
        raise ContentTooBig(len(unpadded), size)
    padded = _write(parts, size - len(unpadded))
    if len(padded) != size:
        raise PaddingError(f"padding gave {len(padded)} bytes instead of {size}")
    return padded
