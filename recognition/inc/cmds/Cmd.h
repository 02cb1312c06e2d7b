// Commands of the recognizer's command thread and the interface that
// executes them.
//
// The caller's thread posts StartCmd, CancelCmd and DestroyCmd; the audio
// thread posts one SendCmd per audio packet and a StopCmd behind the last
// one. The command thread runs them one at a time through the installed
// CmdHandler and deletes each after it ran.
//
// Start, send and stop commands carry the recognition (generation) they
// belong to: the handler drops a packet or a stop of a recognition that a
// later start or a cancel has ended. A cancel carries the generation it
// left behind: a start that follows it moves on from there.
#ifndef ZR9ASR_CMDS_CMD_H
#define ZR9ASR_CMDS_CMD_H

class CmdHandler;

// Speech status of an audio packet, set by the audio thread.
enum SpeechStatus {
  NONE = 0,          // no speech yet
  SPEECH_START = 1,  // first speech packet after a start or an end point
  SPEECH = 2,        // further speech, silence after speech, or detection off
  SPEECH_END = 3,    // the end point was reached with this packet
};

class Cmd {
 public:
  Cmd(int type, bool clearQueues) : type(type), clearQueues(clearQueues) {}
  virtual ~Cmd() = default;
  Cmd(const Cmd&) = delete;
  Cmd& operator=(const Cmd&) = delete;

  // Calls the handler operation of this command's kind.
  virtual void execute(CmdHandler* handler) = 0;

  const int type;
  // When true, posting the command first empties the command and audio queues.
  const bool clearQueues;
  // The recognition the command belongs to (0: none in particular).
  int generation = 0;
};

class CmdHandler {
 public:
  virtual ~CmdHandler() = default;
  virtual void create(Cmd*) {}
  virtual void start(Cmd*) {}
  virtual void stop(Cmd*) {}
  virtual void send(Cmd*) {}
  virtual void cancel(Cmd*) {}
  virtual void destroy(Cmd*) {}
  // Housekeeping between commands (TidyCmd).
  virtual void tidy(Cmd*) {}
};

class StartCmd : public Cmd {
 public:
  explicit StartCmd(int recognition = 0) : Cmd(0, false) { generation = recognition; }
  void execute(CmdHandler* handler) override { handler->start(this); }
};

// One encoded audio packet. The command owns `data` (an array) and frees it.
class SendCmd : public Cmd {
 public:
  SendCmd(int status, int seqNum, unsigned char* data, int len)
      : Cmd(3, false), status(status), data(data), len(len), seqNum(seqNum) {}
  ~SendCmd() override;
  void execute(CmdHandler* handler) override { handler->send(this); }

  int status;
  unsigned char* data;
  int len;
  int seqNum;
};

class StopCmd : public Cmd {
 public:
  explicit StopCmd(int recognition = 0) : Cmd(5, false) { generation = recognition; }
  void execute(CmdHandler* handler) override { handler->stop(this); }
};

class CancelCmd : public Cmd {
 public:
  explicit CancelCmd(int left = 0) : Cmd(6, true) { generation = left; }
  void execute(CmdHandler* handler) override { handler->cancel(this); }
};

class DestroyCmd : public Cmd {
 public:
  DestroyCmd() : Cmd(7, true) {}
  void execute(CmdHandler* handler) override { handler->destroy(this); }
};

// Wakes the command thread for its housekeeping: sessions and settings that
// a caller's operation let go of are released there, between commands.
class TidyCmd : public Cmd {
 public:
  TidyCmd() : Cmd(8, false) {}
  void execute(CmdHandler* handler) override { handler->tidy(this); }
};

#endif  // ZR9ASR_CMDS_CMD_H
