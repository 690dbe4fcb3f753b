// Arcade start-up: the service libraries, the JVS nodes, the system-data
// records and the credit library. ArcadeState is the one block the I/O
// thread and the frame's accessors share under the I/O lock.
#pragma once
#include <sys/time.h>

#include <cstdint>

#include "cabinet/servicelib/tq_jvs.h"

struct SwitchState {
  uint8_t current, previous, pressed, released;
};

struct AnalogState {
  uint16_t current, previous, delta;
};

enum {
  kJvsNodeRecords = 31,
  kJvsErrorRing = 600,
  kJvsAnalogChannels = 8,
};

// request_pending values.
enum : uint32_t {
  kJvsIdle = 0,
  kJvsPending = 1,
  // No reply came in time: the transfer counted as failed; a reply that
  // still arrives is dropped.
  kJvsAbandoned = 2,
};

struct JvsNodeRecord {
  uint8_t address;  // 0: no node
  JvsNodeInfo info;
  SwitchState system;        // bit 7 TEST
  SwitchState player[2][2];  // [player][switch byte]
  AnalogState analog[kJvsAnalogChannels];
  uint8_t output;  // 0x80 start lamp 1, 0x10 start lamp 2, 0x20 coin acceptor
  uint32_t request_pending;
  struct timeval sent;
  JvsRequest request;
  JvsReply reply;
};

struct JvsErrorHistory {
  int32_t in_a_row;
  int32_t write_index;  // 0..599
  uint32_t marks[kJvsErrorRing];
};

struct ArcadeState {
  int32_t lib_result;
  uint32_t link_ready;
  int32_t dipsw_result;
  uint8_t switches_at_start;
  SwitchState cabinet;  // bit 0 TEST, bit 1 SERVICE
  int32_t hm_result;
  int32_t eeprom_result;
  int32_t jvs_result;  // -1 when skipped
  int32_t node_count;
  JvsNodeRecord node[kJvsNodeRecords];  // record i: address node_count - i
  JvsErrorHistory errors;
  uint8_t coin_node[2];  // addresses feeding coin map index 1 and 2
  int32_t backup_result;
  uint8_t sys_static[32];
  uint8_t sys_network_type[16];
  uint8_t sys_eth0[32];
  uint8_t sys_eth1[32];
  uint8_t sys_backup[96];
  uint8_t sys_credit[64];
  uint8_t sys_bootid[48];
  uint32_t credit_dirty;
  uint32_t io_test_flag;
};

extern ArcadeState gArcade;

// 0, or -1 (the reason is printed). Clears gArcade first.
int ArcadeInit();
// Shuts the libraries down in reverse order; 0.
int ArcadeExit();
// The start-up waits this long for each identification reply; 0 puts back
// the cabinet's 1 s. Tests whose board answers from a thread of its own make
// it a hang bound.
void ArcadeSetIdentifyWaitMicros(uint32_t micros);
// True while the libraries are up (between a successful ArcadeInit and
// ArcadeExit).
bool ArcadeStarted();

// The credit configuration inside the CREDIT image.
uint8_t* ArcadeCreditConfig();
