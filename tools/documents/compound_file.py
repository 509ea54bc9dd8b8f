"""Grows an OLE compound file to an exact size by appending free sectors.

The new sectors are recorded in the FAT (with as many new FAT sectors as they need, listed in
the header's DIFAT), so a strict reader sees an ordinary file with unused space rather than
trailing garbage."""

import struct

from .padding_errors import ContentTooBig, PaddingError

SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
HEADER_SIZE = 512
SECTOR_SIZE = 512  # version 3 files, which is what Word and Excel 97-2003 documents are
ENTRIES_PER_FAT_SECTOR = SECTOR_SIZE // 4
HEADER_DIFAT_ENTRIES = 109
FREE_SECTOR = 0xFFFFFFFF
FAT_SECTOR = 0xFFFFFFFD
END_OF_CHAIN = 0xFFFFFFFE

_FAT_COUNT_OFFSET = 0x2C
_DIFAT_START_OFFSET = 0x44
_DIFAT_COUNT_OFFSET = 0x48
_HEADER_DIFAT_OFFSET = 0x4C


def _sector_offset(sector: int) -> int:
    return HEADER_SIZE + sector * SECTOR_SIZE


def pad(data: bytes, size: int) -> bytes:
    if data[:8] != SIGNATURE:
        raise PaddingError("not a compound file")
    (sector_shift,) = struct.unpack_from("<H", data, 0x1E)
    if 1 << sector_shift != SECTOR_SIZE:
        raise PaddingError(f"sector size {1 << sector_shift}, expected {SECTOR_SIZE}")
    if len(data) % SECTOR_SIZE or size % SECTOR_SIZE:
        raise PaddingError(f"sizes {len(data)} and {size} must be whole sectors")
    if len(data) > size:
        raise ContentTooBig(len(data), size)
    (difat_start, difat_count) = struct.unpack_from("<II", data, _DIFAT_START_OFFSET)
    if difat_count or difat_start != END_OF_CHAIN:
        raise PaddingError("files with DIFAT sectors are not handled")
    (fat_count,) = struct.unpack_from("<I", data, _FAT_COUNT_OFFSET)
    fat_sectors = list(struct.unpack_from(f"<{fat_count}I", data, _HEADER_DIFAT_OFFSET))

    used_sectors = (len(data) - HEADER_SIZE) // SECTOR_SIZE
    total_sectors = (size - HEADER_SIZE) // SECTOR_SIZE
    needed_fat_count = max(fat_count, -(-total_sectors // ENTRIES_PER_FAT_SECTOR))
    if needed_fat_count > HEADER_DIFAT_ENTRIES:
        raise PaddingError(f"{needed_fat_count} FAT sectors would need DIFAT sectors")
    new_fat_sectors = list(range(used_sectors, used_sectors + needed_fat_count - fat_count))
    if used_sectors + len(new_fat_sectors) > total_sectors:
        raise PaddingError(f"no room for {len(new_fat_sectors)} more FAT sectors in {size} bytes")

    fat = []
    for sector in fat_sectors:
        offset = _sector_offset(sector)
        fat += struct.unpack_from(f"<{ENTRIES_PER_FAT_SECTOR}I", data, offset)
    fat += [FREE_SECTOR] * (len(new_fat_sectors) * ENTRIES_PER_FAT_SECTOR)
    for sector in range(used_sectors, total_sectors):
        fat[sector] = FREE_SECTOR
    for sector in new_fat_sectors:
        fat[sector] = FAT_SECTOR

    grown = bytearray(data) + bytes(size - len(data))
    all_fat_sectors = fat_sectors + new_fat_sectors
    for index, sector in enumerate(all_fat_sectors):
        entries = fat[index * ENTRIES_PER_FAT_SECTOR : (index + 1) * ENTRIES_PER_FAT_SECTOR]
        struct.pack_into(f"<{ENTRIES_PER_FAT_SECTOR}I", grown, _sector_offset(sector), *entries)
    struct.pack_into("<I", grown, _FAT_COUNT_OFFSET, len(all_fat_sectors))
    header_difat = all_fat_sectors + [FREE_SECTOR] * (HEADER_DIFAT_ENTRIES - len(all_fat_sectors))
    struct.pack_into(f"<{HEADER_DIFAT_ENTRIES}I", grown, _HEADER_DIFAT_OFFSET, *header_difat)
    return bytes(grown)
