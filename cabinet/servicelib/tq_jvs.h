// JVS protocol over the base-board link: request packets built command by
// command, escaped and handed to the base board one packet per transfer
// command; replies checked, their reports located and decoded; bus reset and
// node address assignment over the sense line.
#pragma once
#include <cstddef>
#include <cstdint>

struct JvsRequest {
  uint8_t node;             // 0xFF broadcast
  uint8_t length;           // packet bytes, checksum included
  uint8_t packet[256];      // 0xE0, node, length, commands, checksum
  uint8_t cmd_index[256];   // first byte of each command in the packet; 0 ends
  uint8_t expect_len[256];  // expected report length of each command
};
static_assert(sizeof(JvsRequest) == 770, "request layout");

struct JvsReply {
  uint8_t unused;
  uint8_t report_pos[256];  // report byte of each command in the packet
  uint8_t length;           // packet bytes after unescaping
  uint8_t packet[256];      // 0xE0, 0, length, status, reports, checksum
};
static_assert(sizeof(JvsReply) == 514, "reply layout");

// Decoded feature list: a present word per function, its parameters after it.
struct JvsFeatures {
  uint32_t switch_present;
  uint8_t switch_players, switch_count, switch_pad[2];
  uint32_t coin_present;
  uint8_t coin_slots, coin_pad[3];
  uint32_t analog_present;
  uint8_t analog_channels, analog_bits, analog_pad[2];
  uint32_t rotary_present;
  uint8_t rotary_channels, rotary_pad[3];
  uint32_t keycode_present;
  uint32_t screen_present;
  uint8_t screen_x_bits, screen_y_bits, screen_channels, screen_pad;
  uint32_t misc_present;
  uint8_t misc_count_high, misc_count_low, misc_pad[2];
  uint32_t card_present;
  uint8_t card_slots, card_pad[3];
  uint32_t hopper_present;
  uint8_t hopper_channels, hopper_pad[3];
  uint32_t gpo_present;
  uint8_t gpo_slots, gpo_pad[3];
  uint32_t aout_present;
  uint8_t aout_channels, aout_pad[3];
  uint32_t char_present;
  uint8_t char_width, char_height, char_type, char_pad;
  uint32_t backup_present;
};
static_assert(sizeof(JvsFeatures) == 96, "feature layout");

struct JvsNodeInfo {
  char id[256];
  uint8_t command_revision;
  uint8_t jvs_revision;
  uint8_t comm_version;
  uint8_t spare;
  JvsFeatures features;
};
static_assert(sizeof(JvsNodeInfo) == 356, "node info layout");

enum {
  TQ_JVS_MAX_NODES = 31,
  TQ_JVS_SLOTS = 64,
  TQ_JVS_START_ATTEMPTS = 3,  // tries of each start-up step before a board is given up
  TQ_JVS_SENSE_ADDRESSED = 1,    // sense line: every board has its address
  TQ_JVS_SENSE_NO_BOARD = 2,     // no board on the line
  TQ_JVS_SENSE_UNADDRESSED = 3,  // a board waits for its address
  TQ_JVS_PENDING = 1,
  TQ_JVS_ERR_SLOT = -2,
  TQ_JVS_ERR_PACKET = -3,
  TQ_JVS_ERR_REPORT = -4,
  TQ_JVS_ERR_NOT_READY = -5,
  TQ_JVS_ERR_NO_REQUEST = -6,
  TQ_JVS_ERR_ARG = -7,
  TQ_JVS_ERR_BOARD = -8,
  TQ_JVS_ERR_BOARD2 = -9,
  TQ_JVS_ERR_TOO_LONG = -10,
  TQ_JVS_ERR_NO_COMMAND = -11,
  TQ_JVS_ERR_UNKNOWN = -13,
};

// Library start and state.
int tqJvsInit();
int tqJvsExit();
bool tqJvsIsReady();
int tqJvsGetNodeCount();
int tqJvsGetSense(uint32_t* out);
// Handler for reply reports of commands the library does not know: returns
// the report's byte count (negative counts as 1).
typedef int (*TqJvsUnknownHandler)(const uint8_t* command, const uint8_t* report, int available);
void tqJvsSetUnknownHandler(TqJvsUnknownHandler handler);

// Request building.
void tqJvsReqInit(JvsRequest* request, uint8_t node);
int tqJvsReqAppend(JvsRequest* request, const uint8_t* bytes, int n);
int tqJvsExpectedReplyLength(const uint8_t* bytes, int n);
int tqJvsReqReadId(JvsRequest* request);
int tqJvsReqCommandRevision(JvsRequest* request);
int tqJvsReqJvsRevision(JvsRequest* request);
int tqJvsReqCommVersion(JvsRequest* request);
int tqJvsReqFeatureCheck(JvsRequest* request);
int tqJvsReqMainBoardId(JvsRequest* request, const char* id);
int tqJvsReqSwitchInputs(JvsRequest* request, uint8_t players, uint8_t bytes);
int tqJvsReqCoinInputs(JvsRequest* request, uint8_t slots);
int tqJvsReqAnalogInputs(JvsRequest* request, uint8_t channels);
int tqJvsReqRotaryInputs(JvsRequest* request, uint8_t channels);
int tqJvsReqKeycodeInput(JvsRequest* request);
int tqJvsReqScreenPosition(JvsRequest* request, uint8_t channel);
int tqJvsReqMiscSwitchInput(JvsRequest* request, uint8_t bytes);
int tqJvsReqRemainingPayout(JvsRequest* request, uint8_t slot);
int tqJvsReqCoinDecrease(JvsRequest* request, uint8_t slot, uint16_t amount);
int tqJvsReqPayoutIncrease(JvsRequest* request, uint8_t slot, uint16_t amount);
int tqJvsReqGeneralOutput(JvsRequest* request, uint8_t count, const uint8_t* bytes);
int tqJvsReqAnalogOutput(JvsRequest* request, uint8_t channels, const uint16_t* values);
int tqJvsReqCharacterOutput(JvsRequest* request, uint8_t count, const uint8_t* bytes);
int tqJvsReqCoinIncrease(JvsRequest* request, uint8_t slot, uint16_t amount);
int tqJvsReqPayoutDecrease(JvsRequest* request, uint8_t slot, uint16_t amount);
int tqJvsReqGeneralOutput2(JvsRequest* request, uint8_t slot, uint8_t value);
int tqJvsReqGeneralOutput3(JvsRequest* request, uint8_t slot, uint8_t value);
int tqJvsReqReset(JvsRequest* request);
int tqJvsReqSetAddress(JvsRequest* request, uint8_t address);
int tqJvsReqNodeInfo(JvsRequest* request);
int tqJvsReqInputs(JvsRequest* request, const JvsFeatures* features);

// Where the transfers go: the base board (the default) or a line of the
// program's own. send: one escaped packet for the node, 0 or negative;
// poll: the node's escaped reply into out, its byte count, 0 while it is
// still coming, negative when the transfer failed; sense: 1, 2 or 3 as the
// base board's sense command reports, negative on failure; opens (may be
// null: a line that is always the same): times the line has opened, which
// rises when a lost line comes back, perhaps to another device.
struct TqJvsTransport {
  int (*send)(uint8_t node, const uint8_t* line, int n);
  int (*poll)(uint8_t node, uint8_t* out, int size);
  int (*sense)(uint32_t* out);
  uint32_t (*opens)();
};
// null: back to the base board. Set before tqJvsInit.
void tqJvsSetTransport(const TqJvsTransport* transport);
// The transport's open count (0 for the base board, whose line never
// changes). A rise means the nodes must be identified again before their
// replies count.
uint32_t tqJvsLineOpens();

// Transfer.
int tqJvsSendRequest(const JvsRequest* request);
// 0 reply checked, 1 still pending, else an error code.
int tqJvsRecvAcknowledge(const JvsRequest* request, JvsReply* reply);

// Reports and readers.
int tqJvsFindReport(const JvsRequest* request, const JvsReply* reply, uint8_t opcode, int* index, int* position);
int tqJvsGetIdString(const JvsRequest* request, const JvsReply* reply, char* out, size_t size);
int tqJvsGetRevision(const JvsRequest* request, const JvsReply* reply, uint8_t opcode, uint8_t* out);
int tqJvsParseFeatures(const JvsRequest* request, const JvsReply* reply, JvsFeatures* features);
int tqJvsGetNodeInfo(const JvsRequest* request, const JvsReply* reply, JvsNodeInfo* info);
// player 0xFF: the system byte (one byte); else min(bytes per player, wanted).
int tqJvsGetSwitches(const JvsRequest* request, const JvsReply* reply, uint8_t player, uint8_t* out, int wanted);
// Two bytes, high first: coin slot 1..n, analog channel 0..n-1.
int tqJvsGetCoin(const JvsRequest* request, const JvsReply* reply, int slot, uint8_t* out);
int tqJvsGetAnalog(const JvsRequest* request, const JvsReply* reply, int channel, uint8_t* out);
