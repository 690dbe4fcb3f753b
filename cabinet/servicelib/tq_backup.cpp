/*
 * Stores fixed records in the cabinet's memories, each with an optional CRC and id, and keeps
 * paired ones whole through a mirror. Record calls pass through the range check of DeviceRead or
 * DeviceWrite to the function pointers of a device table entry; the header is stamped before a
 * write and verified after a read. A flag travels beside the result code to tell a device failure
 * from a failed check, because paired reads rewrite a copy only when it was read and found bad.
 * The CRC table is the shared state, normally built by tqBackupInit.
 */
#include "cabinet/servicelib/tq_backup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cabinet/servicelib/bc_link.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "cabinet/servicelib/tq_lib.h"

namespace {
int LibDebugLevel = 0;

struct BackupState {
  uint32_t initialised;
  uint32_t crc_table[256];
};
BackupState g_backup;

// The link returns the length on success, so any other value, negative or short, becomes the one
// SRAM error.
int SramRead(uint32_t addr, void* buffer, uint32_t length) {
  return bcSramRead(buffer, addr, length) == static_cast<int>(length) ? 0 : TQ_BACKUP_ERR_SRAM;
}

int SramWrite(const void* buffer, uint32_t addr, uint32_t length) {
  return bcSramWrite(addr, buffer, length) == static_cast<int>(length) ? 0 : TQ_BACKUP_ERR_SRAM;
}

// The CRC word comes first and the id follows it: 12 bytes with both, 8 with the id alone, which
// then starts at offset 0.
uint32_t HeaderSize(const TQ_BACKUP_RECORD* r) { return (r->bCrc ? 4u : 0u) + (r->bId ? 8u : 0u); }

// out needs 9 bytes, since an id may fill all 8 without a terminator. Unprintable characters
// become '?' for the log, while a zero is kept and ends the text.
void PrintableId(const char* id, char* out) {
  for (int i = 0; i < 8; i++) {
    char c = id[i];
    out[i] = c == 0 ? 0 : (isprint(static_cast<unsigned char>(c)) ? c : '?');
  }
  out[8] = 0;
}

// A failure of the device function itself (as opposed to a refused
// argument, range or record check) is flagged in *device_error.
int DeviceRead(const TQ_BACKUP_DEVICE* device, uint32_t addr, void* buffer, uint32_t length,
               bool* device_error) {
  *device_error = false;
  if (!device || !buffer) return TQ_BACKUP_ERR_ARG;
  if (!tqBackupAddressValid(device, addr, length)) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqBackupRead: invalid address.\n");
    return TQ_BACKUP_ERR_RANGE;
  }
  if (!device->read) return TQ_BACKUP_ERR_NOFUNC;
  // A result of 0 or more counts as success and is passed on as it is; only a negative one sets
  // the flag.
  int r = device->read(addr, buffer, length);
  *device_error = r < 0;
  return r;
}

int DeviceWrite(const TQ_BACKUP_DEVICE* device, const void* buffer, uint32_t addr, uint32_t length,
                bool* device_error) {
  *device_error = false;
  if (!device || !buffer) return TQ_BACKUP_ERR_ARG;
  if (!tqBackupAddressValid(device, addr, length)) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqBackupWrite: invalid address.\n");
    return TQ_BACKUP_ERR_RANGE;
  }
  if (!device->write) return TQ_BACKUP_ERR_NOFUNC;
  int r = device->write(buffer, addr, length);
  *device_error = r < 0;
  return r;
}

// Keeps the CRC length, Size - 4, from wrapping: a Size of 3 with bCrc set would otherwise ask for
// a CRC over 4294967295 bytes.
bool RecordShapeValid(const TQ_BACKUP_RECORD* r) { return r->Size >= HeaderSize(r); }

// The buffer is filled before the record is checked, so after a CRC or id error it holds the
// rejected data. Such an error leaves *device_error false.
int RecordRead(const TQ_BACKUP_RECORD* record, void* buffer, bool* device_error) {
  *device_error = false;
  if (!record || !buffer) return TQ_BACKUP_ERR_ARG;
  if (!RecordShapeValid(record)) return TQ_BACKUP_ERR_RANGE;
  int r = DeviceRead(record->device, record->StartAdr, buffer, record->Size, device_error);
  if (r < 0) return r;
  return tqBackupRecordCheckValid(record, buffer);
}

// Stamps id and CRC into the caller's buffer before writing, which is why the buffer is not const.
// A positive result of the device function is reduced to 0.
int RecordWrite(void* buffer, const TQ_BACKUP_RECORD* record, bool* device_error) {
  *device_error = false;
  if (!record || !buffer) return TQ_BACKUP_ERR_ARG;
  int r = tqBackupRecordSetup(record, buffer);
  if (r < 0) return r;
  r = DeviceWrite(record->device, buffer, record->StartAdr, record->Size, device_error);
  return r < 0 ? r : 0;
}

// A readable mirror that fails its checks is rewritten from the good
// primary, so the pair is whole again. The primary's data stands whatever
// the repair does.
void RepairMirror(const TQ_BACKUP_RECORD* record, const void* primary) {
  // The sizes must match because the primary's whole image is copied into a scratch buffer of the
  // mirror's size.
  if (!RecordShapeValid(&record[1]) || record[1].Size != record[0].Size) return;
  void* scratch = malloc(record[1].Size);
  if (!scratch) return;
  bool device_error;
  int r = RecordRead(&record[1], scratch, &device_error);
  // A failed CRC or id check leads to a rewrite; a mirror the device could not read, or whose
  // descriptor was refused, is left as it is.
  if (r < 0 && !device_error && r != TQ_BACKUP_ERR_RANGE && r != TQ_BACKUP_ERR_ARG) {
    // Written from the scratch copy, since RecordWrite stamps the mirror's own id and CRC and must
    // not alter the caller's buffer.
    memcpy(scratch, primary, record[0].Size);
    RecordWrite(scratch, &record[1], &device_error);
  }
  free(scratch);
}

int ReadDup(const TQ_BACKUP_RECORD* record, void* buffer, bool id_final) {
  if (!record || !buffer) return TQ_BACKUP_ERR_ARG;
  bool device_error;
  int r = RecordRead(&record[0], buffer, &device_error);
  if (r == 0) {
    RepairMirror(record, buffer);
    return 0;
  }
  // For these callers an id mismatch on a primary that was read is the answer, and the mirror is
  // not consulted. An id error replaces a CRC error in the check, so a record failing both ends
  // here too.
  if (!device_error && id_final && r == TQ_BACKUP_ERR_ID) return r;
  // A primary the device would not read (a refused SRAM transfer, an EEPROM
  // that did not answer) is read from its mirror too, but not written back:
  // what it holds is not known to be broken. With both unreadable the
  // primary's device error is what the caller gets.
  const int primary = r;
  const bool primary_unread = device_error;
  r = RecordRead(&record[1], buffer, &device_error);
  // Example: primary -12 from the device and mirror -14 gives -12; primary -14 from its check and
  // mirror -15 gives -15.
  if (r < 0) return primary_unread ? primary : r;
  if (primary_unread) return 0;
  // The buffer now holds the mirror's valid record. The result is that of rewriting the primary,
  // so a negative value here can mean that only the repair failed.
  return tqBackupRecordWrite(buffer, &record[0]);
}
}  // namespace

// Indexed by TQ_BACKUP_DEVICE_*, so the order of the rows is fixed. The two SRAM rows share their
// functions and differ only in size. The row of size 0 fails every address check; the first row
// passes it for ranges within 8192 bytes but then gives TQ_BACKUP_ERR_NOFUNC.
const TQ_BACKUP_DEVICE tqBackupDeviceTable[TQ_BACKUP_DEVICE_COUNT] = {
    {8192, 1, nullptr, nullptr, nullptr},
    {2097152, 4, SramRead, SramWrite, nullptr},
    {262144, 4, SramRead, SramWrite, nullptr},
    {0, 1, nullptr, nullptr, nullptr},
    {8192, 1, tqEepromRead, tqEepromWrite, tqEepromCopy},
};

int tqBackupInit() {
  memset(&g_backup, 0, sizeof g_backup);
  tqLibCrc32Table(g_backup.crc_table);
  g_backup.initialised = 1;
  return 0;
}

int tqBackupExit() {
  memset(&g_backup, 0, sizeof g_backup);
  return 0;
}

bool tqBackupIsReady() { return g_backup.initialised != 0; }

uint32_t tqBackupCrc32(const void* bytes, uint32_t length) {
  // Before tqBackupInit the table is rebuilt on each call, as the flag stays clear; the CRC comes
  // out the same.
  if (!g_backup.initialised) tqLibCrc32Table(g_backup.crc_table);
  return tqLibCrc32Update(g_backup.crc_table, length, bytes, 0xFFFFFFFFu);
}

// The end is exclusive: with 2097152 bytes, start 2097148 and length 4 fit, while length 8 does
// not. Start and length must both be multiples of the alignment.
bool tqBackupAddressValid(const TQ_BACKUP_DEVICE* device, uint32_t start, uint32_t length) {
  if (!device || device->size == 0 || device->alignment == 0) return false;
  // 64-bit sum: a start near 4 GB must not wrap into range.
  if (static_cast<uint64_t>(start) + length > device->size) return false;
  if (start % device->alignment || length % device->alignment) return false;
  return length <= device->size;
}

int tqBackupRead(const TQ_BACKUP_DEVICE* device, uint32_t addr, void* buffer, uint32_t length) {
  bool device_error;
  return DeviceRead(device, addr, buffer, length, &device_error);
}

int tqBackupWrite(const TQ_BACKUP_DEVICE* device, const void* buffer, uint32_t addr, uint32_t length) {
  bool device_error;
  return DeviceWrite(device, buffer, addr, length, &device_error);
}

int tqBackupCopy(const TQ_BACKUP_DEVICE* device, uint32_t source, uint32_t destination, uint32_t length) {
  if (!device) return TQ_BACKUP_ERR_ARG;
  if (!tqBackupAddressValid(device, source, length) || !tqBackupAddressValid(device, destination, length)) {
    if (LibDebugLevel > 0) fprintf(stderr, "tqBackupCopy: invalid address.\n");
    return TQ_BACKUP_ERR_RANGE;
  }
  if (!device->copy) return TQ_BACKUP_ERR_NOFUNC;
  return device->copy(source, destination, length);
}

int tqBackupRecordCheckValid(const TQ_BACKUP_RECORD* record, const void* buffer) {
  if (!record || !buffer) return TQ_BACKUP_ERR_ARG;
  if (!RecordShapeValid(record)) return TQ_BACKUP_ERR_RANGE;
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  char want[9], have[9];
  if (LibDebugLevel > 1) {
    if (record->bId) PrintableId(record->UniqId, want);
    fprintf(stderr, "  Record = { StartAdr=%08X, Size=%X, bCrc=%c, UniqId=%s }\n", record->StartAdr, record->Size,
            record->bCrc ? 'y' : 'n', record->bId ? want : "(none)");
  }
  int result = 0;
  if (record->bCrc) {
    uint32_t stored;
    memcpy(&stored, p, 4);
    // Covers everything after the CRC word, the id included.
    uint32_t crc = tqBackupCrc32(p + 4, record->Size - 4);
    if (crc != stored) {
      result = TQ_BACKUP_ERR_CRC;
      if (LibDebugLevel > 0)
        fprintf(stderr, "tqBackupRecordCheckValid: crc error. NewCrc=%08X OldCrc=%08X\n", crc, stored);
    }
  }
  if (record->bId) {
    const char* stored = reinterpret_cast<const char*>(p + (record->bCrc ? 4 : 0));
    PrintableId(record->UniqId, want);
    PrintableId(stored, have);
    // The comparison ends at a common NUL, so stored bytes behind the end of a short id do not
    // matter. A mismatch overwrites a CRC error in the result, and ReadDup relies on that.
    if (strncmp(record->UniqId, stored, 8) != 0) {
      result = TQ_BACKUP_ERR_ID;
      if (LibDebugLevel > 0) fprintf(stderr, "tqBackupRecordCheckValid: id error. NewId=%s OldId=%s\n", want, have);
    } else if (LibDebugLevel > 1) {
      fprintf(stderr, "  NewId=%s OldId=%s\n", want, have);
    }
  }
  return result;
}

int tqBackupRecordSetup(const TQ_BACKUP_RECORD* record, void* buffer) {
  if (!record || !buffer) return TQ_BACKUP_ERR_ARG;
  if (!RecordShapeValid(record)) return TQ_BACKUP_ERR_RANGE;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  if (record->bId) {
    uint8_t* id = p + (record->bCrc ? 4 : 0);
    memset(id, 0, 8);
    // strnlen bounds the copy because an 8-character id has no terminator; a shorter one keeps the
    // zeros set above as padding.
    memcpy(id, record->UniqId, strnlen(record->UniqId, 8));
  }
  // Must follow the id, which the CRC covers.
  if (record->bCrc) {
    uint32_t crc = tqBackupCrc32(p + 4, record->Size - 4);
    memcpy(p, &crc, 4);
  }
  return 0;
}

int tqBackupRecordRead(const TQ_BACKUP_RECORD* record, void* buffer) {
  bool device_error;
  return RecordRead(record, buffer, &device_error);
}

int tqBackupRecordWrite(void* buffer, const TQ_BACKUP_RECORD* record) {
  bool device_error;
  return RecordWrite(buffer, record, &device_error);
}

int tqBackupRecordReadDup(const TQ_BACKUP_RECORD* record, void* buffer) { return ReadDup(record, buffer, false); }

int tqBackupRecordReadGame(const TQ_BACKUP_RECORD* record, void* buffer) { return ReadDup(record, buffer, true); }

int tqBackupRecordWriteDup(void* buffer, const TQ_BACKUP_RECORD* record) {
  if (!record || !buffer) return TQ_BACKUP_ERR_ARG;
  bool device_error;
  // Mirror first: while the primary is being written the mirror holds a
  // whole record. A mirror that was not written stops the primary's write.
  int r = RecordWrite(buffer, &record[1], &device_error);
  if (r < 0) return r;
  // Stamps the header again from the primary's descriptor. If this write fails its error is
  // returned, though the mirror already holds the new record.
  return RecordWrite(buffer, &record[0], &device_error);
}
