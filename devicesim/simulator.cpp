#include "devicesim/simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/tuning_file.h"
#include "params/codecs.h"
#include "params/directory.h"

namespace devicesim {

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kCodeStoreToSlot = params::CommandCode(params::num::kStoreToSlot);
constexpr uint8_t kCodeReset = params::CommandCode(params::num::kPresetSlot);
constexpr uint8_t kCodeModeFlags = params::CommandCode(params::num::kModeFlags);
constexpr uint8_t kTypeListeningMode = 16;
constexpr uint8_t kTypeStreamFormat = 19;
constexpr uint8_t kTypeModeFlags = 21;
constexpr int kListeningMode = 31;

// A device that stops reading keeps its input topped up this often, also after the program
// flushed its output on closing; full is when this many tries in a row find no room.
constexpr int kTopUpMs = 20;
constexpr int kFullChecks = 4;

// Bytes that can never start a device frame or a handshake reply.
constexpr uint8_t kGarbage[] = {0x00, 0x07, 0x0B, 0x0F, 0x33, 0x7E, 0x80, 0xC3, 0xEE, 0x99};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string SystemText(const std::string& what, int e) {
  return what + ": " + std::strerror(e);
}

}  // namespace

Simulator::Simulator(SimulatorOptions options) : options_(std::move(options)) {}

Simulator::~Simulator() {
  Stop();
}

fs::path Simulator::PortPath() const {
  return options_.portDir / ("COM" + std::to_string(options_.com));
}

int64_t Simulator::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

bool Simulator::Start(std::string* error) {
  if (running_) return Fail(error, "already running");
  if (options_.com < 1 || options_.com > 10) return Fail(error, "COM number must be 1..10");
  if (!options_.stateFile.empty()) {
    devlink::FullStateBlock block{};
    const devlink::TuningFileResult r = devlink::ReadTuningFile(options_.stateFile, block);
    if (r.Ok()) {
      state_.LoadBlock(block.data(), block.size());
    } else if (!(r.file.status == files::FileStatus::kCannotOpen && r.file.systemError == ENOENT)) {
      return Fail(error, "state file " + options_.stateFile.string() + " is not a tuning file");
    }
  }

  termios raw{};
  cfmakeraw(&raw);
  cfsetispeed(&raw, B57600);
  cfsetospeed(&raw, B57600);
  char name[256] = {};
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    return Fail(error, SystemText("openpty", errno));
  }
  slaveName_ = name;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Without it a frame torn by an ended connection would swallow the next handshake.
  opened_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (opened_ < 0 || inotify_add_watch(opened_, slaveName_.c_str(), IN_OPEN) < 0) {
    const int e = errno;
    return Abort(error, SystemText("inotify " + slaveName_, e));
  }

  std::error_code ec;
  fs::create_directories(options_.portDir, ec);
  const fs::path port = PortPath();
  // A link left behind by a simulator that died is replaced; anything else is not ours.
  if (fs::is_symlink(fs::symlink_status(port, ec)) && !fs::exists(port, ec)) fs::remove(port, ec);
  if (symlink(slaveName_.c_str(), port.c_str()) != 0) {
    const int e = errno;
    return Abort(error, SystemText("cannot link " + port.string(), e));
  }
  linked_ = true;

  if (!options_.logFile.empty()) {
    log_ =
        open(options_.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (log_ < 0) {
      const int e = errno;
      return Abort(error, SystemText("cannot open log " + options_.logFile.string(), e));
    }
  }
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    return Abort(error, SystemText("eventfd", errno));
  }
  if (options_.stateChanged) options_.stateChanged(state_);
  start_ = std::chrono::steady_clock::now();
  stopping_ = false;
  running_ = true;
  worker_ = std::thread([this] { Run(); });
  return true;
}

void Simulator::Stop() {
  if (!running_) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  worker_.join();
  running_ = false;
  if (!options_.stateFile.empty()) {
    std::lock_guard lock(mutex_);
    devlink::WriteTuningFile(options_.stateFile, state_.Block());
  }
  CloseDevice();
  if (wake_ >= 0) close(wake_);
  wake_ = -1;
  if (log_ >= 0) close(log_);
  log_ = -1;
}

bool Simulator::Abort(std::string* error, const std::string& text) {
  CloseDevice();
  if (log_ >= 0) close(log_);
  log_ = -1;
  return Fail(error, text);
}

void Simulator::Wake() {
  if (wake_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
}

void Simulator::RemoveLink() {
  if (!linked_) return;
  linked_ = false;
  // Only our own link goes: another simulator may have taken the name since.
  char target[256] = {};
  const fs::path port = PortPath();
  const ssize_t n = readlink(port.c_str(), target, sizeof target - 1);
  if (n > 0 && slaveName_ == std::string(target, static_cast<size_t>(n))) unlink(port.c_str());
}

void Simulator::CloseDevice() {
  RemoveLink();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (opened_ >= 0) close(opened_);
  master_ = -1;
  slave_ = -1;
  opened_ = -1;
}

void Simulator::AskWorker(bool Simulator::*request, bool Simulator::*done) {
  if (!running_) return;
  std::unique_lock lock(mutex_);
  this->*request = true;
  lock.unlock();
  Wake();
  lock.lock();
  changed_.wait(lock, [&] { return this->*done || hungUp_ || stopping_; });
}

void Simulator::HangUp() {
  AskWorker(&Simulator::hangUpRequested_, &Simulator::hungUp_);
}

void Simulator::StopReading() {
  AskWorker(&Simulator::stopReadingRequested_, &Simulator::readingStopped_);
}

void Simulator::FillInput() {
  // Our own slave descriptor writes into the same buffer as the program's writes.
  fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  const std::vector<uint8_t> filler(256, 0x00);
  // The pty moves bytes on a little after taking them: full is when it stays full.
  for (int full = 0; full < kFullChecks;) {
    if (write(slave_, filler.data(), filler.size()) > 0) {
      full = 0;
    } else {
      ++full;
      poll(nullptr, 0, kTopUpMs / kFullChecks);
    }
  }
}

bool Simulator::TakeOpenEvents() {
  bool any = false;
  char events[1024];
  while (opened_ >= 0 && read(opened_, events, sizeof events) > 0)
    any = true;
  return any;
}

bool Simulator::IsHungUp() const {
  std::lock_guard lock(mutex_);
  return hungUp_;
}

void Simulator::Run() {
  int64_t nextGarbage = options_.garbageIntervalMs > 0 ? options_.garbageIntervalMs : -1;
  uint8_t buffer[4096];
  while (true) {
    bool hangUpRequested = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      hangUpRequested = hangUpRequested_;
    }
    const int64_t now = NowMs();
    const bool hangUpDue = options_.hangUpAfterMs >= 0 && now >= options_.hangUpAfterMs;
    if (master_ >= 0 && (hangUpRequested || hangUpDue)) {
      // Under the lock, so whoever sees the port gone also sees IsHungUp.
      std::lock_guard lock(mutex_);
      CloseDevice();
      hungUp_ = true;
      changed_.notify_all();
      continue;
    }
    if (master_ >= 0 && nextGarbage >= 0 && now >= nextGarbage) {
      SendGarbage();
      nextGarbage = now + options_.garbageIntervalMs;
    }
    bool stopReading = false;
    {
      std::lock_guard lock(mutex_);
      stopReading = stopReadingRequested_ ||
                    (options_.stopReadingAfterMs >= 0 && now >= options_.stopReadingAfterMs);
    }
    if (master_ >= 0 && stopReading) {
      FillInput();
      std::lock_guard lock(mutex_);
      readingStopped_ = true;
      changed_.notify_all();
    }

    int64_t timeout = -1;
    auto until = [&](int64_t at) {
      const int64_t wait = at > now ? at - now : 0;
      timeout = timeout < 0 ? wait : std::min(timeout, wait);
    };
    if (master_ >= 0 && nextGarbage >= 0) until(nextGarbage);
    if (master_ >= 0 && options_.hangUpAfterMs >= 0) until(options_.hangUpAfterMs);
    if (master_ >= 0 && options_.stopReadingAfterMs >= 0) until(options_.stopReadingAfterMs);
    if (master_ >= 0 && stopReading) until(now + kTopUpMs);

    // A device that stopped reading leaves its input where it is.
    const short input = stopReading ? 0 : POLLIN;
    pollfd fds[3] = {{wake_, POLLIN, 0}, {master_, input, 0}, {opened_, POLLIN, 0}};
    const nfds_t count = master_ >= 0 ? 3 : 1;
    if (poll(fds, count, static_cast<int>(timeout)) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents & POLLIN) {
      uint64_t value = 0;
      [[maybe_unused]] const ssize_t n = read(wake_, &value, sizeof value);
    }
    // Before its bytes: a new connection starts on a clean parser, whatever the last one left
    // unfinished.
    if (count == 3 && (fds[2].revents & POLLIN) && TakeOpenEvents()) parser_ = InputParser();
    if (count < 2 || stopReading || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    while (true) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        // With our own slave descriptor open the master does not hang up; should it still
        // report an error, wait a little instead of spinning on it.
        if (n < 0 && errno != EAGAIN && errno != EINTR) poll(nullptr, 0, 50);
        break;
      }
      // Checked after the read: a connection can only write after its open is recorded, so
      // bytes of a connection that opened during this loop always find its event here.
      if (TakeOpenEvents()) parser_ = InputParser();
      std::vector<ReceivedFrame> complete;
      parser_.Feed(buffer, static_cast<size_t>(n), NowMs(), complete);
      for (const ReceivedFrame& f : complete)
        HandleFrame(f);
    }
  }
}

void Simulator::HandleFrame(const ReceivedFrame& frame) {
  Log(frame);
  if (!frame.bad && frame.bytes[2] == devlink::kCodeHandshake &&
      frame.kind == FrameKind::kCommand) {
    // The program has just opened the port: what it did not read before is gone.
    tcflush(slave_, TCIFLUSH);
  }
  std::vector<uint8_t> reply;
  {
    // The state changes before the frame shows in Frames(), so a waiting test sees both.
    std::lock_guard lock(mutex_);
    if (!frame.bad) reply = Answer(frame);
    if (!frame.bad && options_.stateChanged) options_.stateChanged(state_);
    frames_.push_back(frame);
    changed_.notify_all();
  }
  Send(reply);
  if (options_.answerPauseMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.answerPauseMs));
  }
}

std::vector<uint8_t> Simulator::Answer(const ReceivedFrame& frame) {
  if (frame.kind == FrameKind::kFullState) {
    state_.LoadBlock(frame.bytes.data(), frame.bytes.size());
    return state_.StateFrames();
  }
  const uint8_t code = frame.bytes[2];
  const uint8_t b1 = frame.bytes[3];
  std::vector<uint8_t> reply;
  if (code == devlink::kCodeHandshake) {
    const std::vector<uint8_t>& r = options_.handshakeReply;
    if (!r.empty() && options_.strayByteBeforeReply)
      reply.push_back(*options_.strayByteBeforeReply);
    for (size_t i = 0; i < r.size(); ++i) {
      reply.push_back(r[i]);
      if (i == 0 && options_.byteBetweenR0R1) reply.push_back(*options_.byteBetweenR0R1);
    }
  } else if (code == devlink::kCodeStart) {
    reply = state_.StateFrames();
  } else if (code == devlink::kCodePoll) {
    reply = state_.SingleValueFrame(kTypeStreamFormat, params::num::kStreamFormat);
    const std::vector<uint8_t> mode = state_.SingleValueFrame(kTypeListeningMode, kListeningMode);
    reply.insert(reply.end(), mode.begin(), mode.end());
  } else if (code == kCodeStoreToSlot) {
    if (b1 < kPresetSlots) {
      state_.SetParameter(params::num::kPresetSlot, 0, b1);
      state_.StorePreset(b1);
    }
  } else if (code == kCodeReset) {
    state_.ResetToFactory();
    reply = state_.StateFrames();
  } else if (state_.StoreCommand(code, b1, frame.bytes[4], frame.bytes[5]) &&
             code == kCodeModeFlags) {
    // Answered so that the program switches its mode.
    reply = state_.SingleValueFrame(kTypeModeFlags, params::num::kModeFlags);
  }
  return reply;
}

void Simulator::Send(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  int stalls = 0;
  while (master_ >= 0 && done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nobody reads the port: like a real line, what does not fit is lost.
    if (n < 0 && errno != EAGAIN) return;
    if (++stalls > 10) return;
    pollfd out{master_, POLLOUT, 0};
    poll(&out, 1, 100);
  }
}

void Simulator::SendGarbage() {
  std::vector<uint8_t> burst(options_.garbageBurstSize);
  for (uint8_t& b : burst) {
    garbageSeed_ = garbageSeed_ * 1103515245u + 12345u;
    b = kGarbage[(garbageSeed_ >> 16) % std::size(kGarbage)];
  }
  Send(burst);
}

void Simulator::Log(const ReceivedFrame& frame) {
  if (log_ < 0) return;
  std::string line = frame.bad ? "BAD " : "";
  line += std::to_string(frame.ms);
  char hex[4];
  for (uint8_t b : frame.bytes) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  line += '\n';
  [[maybe_unused]] const ssize_t n = write(log_, line.data(), line.size());
}

std::vector<ReceivedFrame> Simulator::Frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::optional<ReceivedFrame> Simulator::WaitForFrame(
    const std::function<bool(const ReceivedFrame&)>& match, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  std::optional<ReceivedFrame> found;
  changed_.wait_for(lock, limit, [&] {
    for (const ReceivedFrame& f : frames_) {
      if (match(f)) {
        found = f;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool Simulator::WaitForFrames(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return frames_.size() >= count; });
}

double Simulator::GetParameter(int number, int sub) const {
  std::lock_guard lock(mutex_);
  return state_.Value(number, sub);
}

void Simulator::SetParameter(int number, int sub, double value) {
  std::lock_guard lock(mutex_);
  state_.SetParameter(number, sub, value);
  if (options_.stateChanged) options_.stateChanged(state_);
}

devlink::FullStateBlock Simulator::StateBlock() const {
  std::lock_guard lock(mutex_);
  return state_.Block();
}

devlink::FullStateBlock Simulator::PresetBlock(int slot) const {
  std::lock_guard lock(mutex_);
  return state_.Preset(slot);
}

}  // namespace devicesim
