/*
 * Brings the cabinet's service libraries up one after another and keeps each result in gArcade,
 * where later steps and ArcadeExit look to see what is running. A core library that fails, or a
 * JVS node that does not identify itself, ends the start; without the link, the EEPROM or the
 * backup library it goes on with default records. The order matters: the system-data images are
 * filled first, then the credit configuration in them is corrected, and only then is the credit
 * library started from them.
 */
#include "cabinet/arcade_init.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "cabinet/jvs_poll.h"
#include "cabinet/servicelib/device_io.h"
#include "cabinet/servicelib/tq_backup.h"
#include "cabinet/servicelib/tq_credit.h"
#include "cabinet/servicelib/tq_dipsw.h"
#include "cabinet/servicelib/tq_eeprom.h"
#include "cabinet/servicelib/tq_hm.h"
#include "cabinet/servicelib/tq_lib.h"
#include "cabinet/servicelib/tq_sysdata.h"
#include "framework/clock.h"

ArcadeState gArcade;

namespace {
// True from the moment tqLibInit succeeds until ArcadeExit; while it is false ArcadeExit does
// nothing.
bool g_started;

// Start-up waits for an identification reply at most this long.
const uint32_t kIdentifyWaitMicros = 1000000;
// Before the identification is asked again: a reply that came too late may
// still be on its way, and it lands (and is dropped) before the next request
// goes out. A second, as after each reset.
const unsigned kIdentifyRetryPauseMicros = 1000000;
// Atomic, so the wait may be changed from another thread; WaitReply loads it on each pass, so a
// change also reaches a wait in progress.
std::atomic<uint32_t> g_identify_wait{kIdentifyWaitMicros};

// 0 reply checked, else a negative code (a reply that never comes included).
int WaitReply(const JvsRequest* request, JvsReply* reply) {
  uint32_t t0 = GetTimeMicros();
  for (;;) {
    int r = tqJvsRecvAcknowledge(request, reply);
    if (r != TQ_JVS_PENDING) return r;
    // Tested after the receive, so even a very short wait polls at least once.
    if (TimeDiffMicros(GetTimeMicros(), t0) > g_identify_wait.load()) return -1;
  }
}

// Two exchanges with the node at rec->address, the id string and then the node info. The first
// negative code ends it and is returned, so the caller can retry from the beginning.
int Identify(JvsNodeRecord* rec) {
  JvsRequest* req = &rec->request;
  JvsReply* rep = &rec->reply;
  int r;
  // A request of an attempt that waited in vain is still in a library slot:
  // its late reply is collected and dropped before anything goes out again.
  tqJvsReqInit(req, rec->address);
  WaitReply(req, rep);
  tqJvsReqInit(req, rec->address);
  if ((r = tqJvsReqReadId(req)) < 0 || (r = tqJvsSendRequest(req)) < 0 || (r = WaitReply(req, rep)) < 0 ||
      (r = tqJvsGetIdString(req, rep, rec->info.id, sizeof rec->info.id)) < 0)
    return r;
  // The second exchange reuses req and rep, so the id string must already have been copied into
  // info.
  tqJvsReqInit(req, rec->address);
  if ((r = tqJvsReqNodeInfo(req)) < 0 || (r = tqJvsSendRequest(req)) < 0 || (r = WaitReply(req, rep)) < 0)
    return r;
  r = tqJvsGetNodeInfo(req, rep, &rec->info);  // leaves the id string alone
  return r < 0 ? r : 0;
}

// One row per EEPROM record: where it is stored, its image in gArcade and the function that fills
// in its default.
struct SysRecord {
  const TQ_BACKUP_RECORD* desc;
  uint8_t* image;
  void (*fill)(void*);
  const char* name;          // in the messages
  bool write_back;           // a broken record gets its default written
};

void ReadRecords() {
  ArcadeState& a = gArcade;
  // STATIC is the one row that is not written back: when it is broken the default serves this run
  // and the stored record is left alone.
  const SysRecord eeprom[] = {
      {TQ_SYSDATA_STATIC, a.sys_static, tqSysDataDefaultStatic, "TQ_SYSDATA_STATIC", false},
      {TQ_SYSDATA_NETWORK_TYPE, a.sys_network_type, tqSysDataDefaultNetworkType, "TQ_SYSDATA_NETWORK_TYPE", true},
      {TQ_SYSDATA_NETWORK_ETH0, a.sys_eth0, tqSysDataDefaultEth0, "TQ_SYSDATA_NETWORK eth0", true},
      {TQ_SYSDATA_NETWORK_ETH1, a.sys_eth1, tqSysDataDefaultEth1, "TQ_SYSDATA_NETWORK eth1", true},
      {TQ_SYSDATA_BOOTID, a.sys_bootid, tqSysDataDefaultBootId, "TQ_SYSDATA_NETWORK boot id crc", true},
      {TQ_SYSDATA_CREDIT, a.sys_credit, tqSysDataDefaultCredit, "TQ_SYSDATA_CREDIT", true},
  };
  for (const SysRecord& s : eeprom) {
    bool boot_id = s.desc == TQ_SYSDATA_BOOTID;
    // Without the EEPROM nothing is read or written. The boot id gets no default here and keeps
    // the zeros from the memset in ArcadeInit.
    if (a.eeprom_result < 0) {
      if (boot_id) continue;  // left zero
      printf("ArcadeInit: tqBackupRecordReadDup(%s) skipped.\n", s.name);
      s.fill(s.image);
      continue;
    }
    int code = tqBackupRecordReadDup(s.desc, s.image);
    if (code < 0) {
      printf("ArcadeInit: %s broken.(code=%d, use default)\n", s.name, code);
      s.fill(s.image);
      if (s.write_back) tqBackupRecordWriteDup(s.image, s.desc);
    }
  }
  // This record depends on the link, not on the EEPROM. Without the link its default stays in
  // memory only.
  if (!a.link_ready) {
    printf("ArcadeInit: tqBackupRecordReadDup(TQ_SYSDATA_BACKUP) skipped.\n");
    tqSysDataDefaultBackup(a.sys_backup);
    return;
  }
  int code = tqBackupRecordReadDup(TQ_SYSDATA_BACKUP, a.sys_backup);
  if (code < 0) {
    printf("ArcadeInit: TQ_SYSDATA_BACKUP broken.(code=%d, use default)\n", code);
    tqSysDataDefaultBackup(a.sys_backup);
    tqBackupRecordWriteDup(a.sys_backup, TQ_SYSDATA_BACKUP);
  }
}

// Used when the backup library did not start: the images get defaults and nothing is written.
// Unlike ReadRecords without an EEPROM, it fills the boot id too.
void DefaultRecords() {
  ArcadeState& a = gArcade;
  tqSysDataDefaultStatic(a.sys_static);
  tqSysDataDefaultNetworkType(a.sys_network_type);
  tqSysDataDefaultNetwork(a.sys_eth0);
  tqSysDataDefaultNetwork(a.sys_eth1);
  tqSysDataDefaultBackup(a.sys_backup);
  tqSysDataDefaultCredit(a.sys_credit);
  tqSysDataDefaultBootId(a.sys_bootid);
}
}  // namespace

// Points into the image itself, so a change made through it goes out with the next write of the
// CREDIT record.
uint8_t* ArcadeCreditConfig() { return gArcade.sys_credit + TQ_SYSDATA_CREDIT_CONFIG; }

bool ArcadeStarted() { return g_started; }

int ArcadeInit() {
  ArcadeState& a = gArcade;
  memset(&a, 0, sizeof a);
  JvsPollReset();
  g_started = false;
  a.lib_result = tqLibInit(nullptr);
  if (a.lib_result < 0) {
    printf("ArcadeInit: Fatal error.\n");
    return -1;
  }
  g_started = true;
  a.link_ready = tqLibLinkReady() ? 1 : 0;
  a.dipsw_result = tqDipswInit();
  if (a.dipsw_result >= 0) tqDipswRead(&a.switches_at_start);
  a.hm_result = tqHmInit();
  a.eeprom_result = tqEepromInit();

  if (a.link_ready) {
    a.jvs_result = tqJvsInit();
  } else {
    a.jvs_result = -1;
    printf("ArcadeInit: tqJvsInit skipped.\n");
  }
  if (a.jvs_result >= 0) {
    int count = tqJvsGetNodeCount();
    if (count < 0) count = 0;
    // node[] has room for this many records; a larger count would run past its end.
    if (count > kJvsNodeRecords) count = kJvsNodeRecords;
    a.node_count = count;
    printf("(I)ArcadeInit: %d JVS node(s) found.\n", count);
    for (int i = 0; i < count; ++i) {
      JvsNodeRecord* rec = &a.node[i];
      // Records run from the highest address down: with 3 nodes, records 0, 1 and 2 get addresses
      // 3, 2 and 1. None gets 0, which marks an empty record.
      rec->address = static_cast<uint8_t>(count - i);
      int r = -1;
      for (int attempt = 1; attempt <= TQ_JVS_START_ATTEMPTS; ++attempt) {
        if (attempt > 1) DevUsleep(kIdentifyRetryPauseMicros);
        r = Identify(rec);
        if (r >= 0) break;
        printf("ArcadeInit: JVS node %d did not answer its identification (attempt %d of %d, err=%d)\n", rec->address,
               attempt, TQ_JVS_START_ATTEMPTS, r);
      }
      // A board that never names itself fails the start-up.
      if (r < 0) {
        printf("ArcadeInit: JVS node %d does not answer its identification (err=%d).\n", rec->address, r);
        return -1;
      }
    }
  }

  a.backup_result = tqBackupInit();
  if (a.backup_result < 0) {
    a.backup_result = -1;
    DefaultRecords();
    printf("ArcadeInit: tqBackupInit skipped.\n");
  } else {
    ReadRecords();
  }

  TQ_CREDIT_CONFIG config;
  memcpy(&config, ArcadeCreditConfig(), sizeof config);
  bool forced = false;
  uint8_t kind = a.sys_static[TQ_SYSDATA_STATIC_KIND];
  // Kinds 0, 1 and 2 dictate the maximum; another kind keeps the record's own. With kind 0 and a
  // stored 24, max is 9, so the configuration is corrected and forced makes sure it is saved.
  uint8_t max = kind == 0 ? 9 : (kind == 1 || kind == 2) ? 24 : config.credit_max;
  if (config.credit_max != max) {
    config.credit_max = max;
    forced = true;
  }
  if (config.record_count != 2) {
    config.record_count = 2;
    forced = true;
  }
  // Put back before the library starts, so the image holds the corrected values even if nothing is
  // written below.
  memcpy(ArcadeCreditConfig(), &config, sizeof config);
  uint32_t meters[TQ_CREDIT_METERS];
  memcpy(meters, a.sys_backup + TQ_SYSDATA_BACKUP_METERS, sizeof meters);
  TQ_CREDIT_RECORD records[TQ_CREDIT_MAX_RECORDS];
  memcpy(records, a.sys_backup + TQ_SYSDATA_BACKUP_RECORDS, sizeof records);
  tqCreditInit(&config, records, meters);
  // The library may have changed the configuration while starting, so it is fetched back into the
  // image. It is stored only when both the backup library and the EEPROM are up; otherwise it
  // lasts for this run.
  if (tqCreditIsChanged(TQ_CREDIT_CHANGED_CONFIG) || forced) {
    tqCreditGetConfig(&config);
    memcpy(ArcadeCreditConfig(), &config, sizeof config);
    if (a.backup_result >= 0 && a.eeprom_result >= 0) tqBackupRecordWriteDup(a.sys_credit, TQ_SYSDATA_CREDIT);
  }

  // Coins come from the highest addresses: with 3 nodes, coin_node becomes 3 and 2, the addresses
  // of records 0 and 1. With no node the map is not set and coin_node stays 0.
  if (a.node_count == 1) {
    tqCreditSetCoinMap(0x20, 0);
    a.coin_node[0] = static_cast<uint8_t>(a.node_count);
  } else if (a.node_count >= 2) {
    tqCreditSetCoinMap(0x10, 0x11);
    a.coin_node[0] = static_cast<uint8_t>(a.node_count);
    a.coin_node[1] = static_cast<uint8_t>(a.node_count - 1);
  }
  return 0;
}

void ArcadeSetIdentifyWaitMicros(uint32_t micros) { g_identify_wait.store(micros ? micros : kIdentifyWaitMicros); }

int ArcadeExit() {
  ArcadeState& a = gArcade;
  // A second call, or one after tqLibInit failed, ends here.
  if (!g_started) return 0;
  if (a.backup_result >= 0) tqBackupExit();
  tqCreditExit();
  if (a.jvs_result >= 0) tqJvsExit();
  if (a.eeprom_result >= 0) tqEepromExit();
  if (a.hm_result >= 0) tqHmExit();
  if (a.dipsw_result >= 0) tqDipswExit();
  if (a.lib_result >= 0) tqLibExit();
  g_started = false;
  return 0;
}
