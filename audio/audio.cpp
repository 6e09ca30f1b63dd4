/*
 * Plays signals to one PipeWire node while recording another, meters the peak of an input, lists
 * the nodes, and stands up a virtual sink and source. Each job opens its own Graph and syncs it
 * before it relies on the nodes. Registry and state events arrive on the graph's loop thread under
 * its lock, while the process callbacks run on PipeWire's data thread and share what they have
 * through atomics. Streams go while the lock is held; the Graph goes after it is released, because
 * stopping the loop waits for its thread.
 */
#include "audio/audio.h"

#include <pipewire/pipewire.h>
#include <spa/debug/types.h>
#include <spa/param/audio/format-utils.h>
#include <spa/param/audio/type-info.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace audio {

namespace {

using params::Literal;
using params::Text;
using params::Tr;

// PipeWire's interface calls are C macros full of C casts; these wrappers keep them in one place.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
void AddCoreListener(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data) {
  // The macro expands to a method call on the proxy. The hook and the events must stay in place
  // for as long as the listener is attached.
  pw_core_add_listener(core, hook, events, data);
}
pw_registry* GetRegistry(pw_core* core) {
  return pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
}
void AddRegistryListener(pw_registry* registry, spa_hook* hook, const pw_registry_events* events,
                         void* data) {
  pw_registry_add_listener(registry, hook, events, data);
}
int CoreSync(pw_core* core, int seq) {
  // Returns the sequence number the server will send back in its done event, which is what
  // Graph::OnDone compares.
  return pw_core_sync(core, PW_ID_CORE, seq);
}
#pragma GCC diagnostic pop

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// The server answers a sync in milliseconds; a server that does not is as good as absent.
constexpr int kSyncSeconds = 5;
// Streams that have not started this long after the signal should have ended never will.
constexpr int64_t kStartGraceSeconds = 5;

Text NoServer() {
  return Tr(QT_TRANSLATE_NOOP("veltrano", "声音服务器 PipeWire 没有运行，无法播放和录音"));
}

// "FL FR", "[ FL, FR ]" and "FL,FR" as PipeWire writes a node's audio.position.
std::vector<std::string> SplitPositions(const char* text) {
  // The end of the string counts as a separator too, so the last word is stored before the loop
  // ends. Runs of separators give no empty words: "[ FL, FR ]" gives FL and FR. A null text gives
  // an empty list.
  std::vector<std::string> out;
  if (!text) return out;
  std::string word;
  for (const char* p = text;; ++p) {
    const char c = *p;
    if (c == '\0' || c == ' ' || c == ',' || c == '[' || c == ']' || c == '\t') {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (c == '\0') break;
    } else {
      word += c;
    }
  }
  return out;
}

// What the registry has told of one node. An entry made by a port alone has neither playback nor
// capture set, and so stays out of the lists until its node is announced.
struct NodeInfo {
  Node node;
  bool playback = false, capture = false;
  std::map<uint32_t, std::string> inPorts, outPorts;  // port.id -> audio.channel
};

// The connection to the sound server: a thread loop, its context, the core and the registry.
// Every member is touched with the loop's lock held.
class Graph {
 public:
  Graph() {
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("veltrano-audio", nullptr);
    if (!loop_) return;
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!context_) return;
    // The loop thread runs from here on, so the rest of the constructor takes the lock: events
    // cannot arrive while the listeners are half set up.
    if (pw_thread_loop_start(loop_) != 0) return;
    started_ = true;
    Lock lock(*this);
    // Null when no server can be reached. Connected() then stays false, and the callers report
    // that there is no server.
    core_ = pw_context_connect(context_, nullptr, 0);
    if (!core_) return;
    // Static because PipeWire keeps the pointer to the table rather than a copy of it.
    static const pw_core_events coreEvents = [] {
      pw_core_events e{};
      e.version = PW_VERSION_CORE_EVENTS;
      e.done = &Graph::OnDone;
      e.error = &Graph::OnError;
      return e;
    }();
    AddCoreListener(core_, &coreListener_, &coreEvents, this);
    registry_ = GetRegistry(core_);
    static const pw_registry_events registryEvents = [] {
      pw_registry_events e{};
      e.version = PW_VERSION_REGISTRY_EVENTS;
      e.global = &Graph::OnGlobal;
      e.global_remove = &Graph::OnGlobalRemove;
      return e;
    }();
    AddRegistryListener(registry_, &registryListener_, &registryEvents, this);
  }

  ~Graph() {
    // Stopped first and without the lock, so that no event runs while the objects below go. They
    // go in reverse order of their making: registry, core, context, loop.
    if (started_) pw_thread_loop_stop(loop_);
    if (registry_) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
  }

  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  struct Lock {
    explicit Lock(Graph& g) : loop(g.loop_) { pw_thread_loop_lock(loop); }
    ~Lock() { pw_thread_loop_unlock(loop); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    pw_thread_loop* loop;
  };

  // Becomes false for good once the connection breaks; a Graph does not reconnect.
  bool Connected() const { return core_ != nullptr && !lost_; }
  pw_core* Core() const { return core_; }
  pw_thread_loop* Loop() const { return loop_; }

  // Waits, lock held, until the server has told everything it knew when this was called.
  bool Sync() {
    if (!Connected()) return false;
    // The server handles requests in order, so its answer to this sync comes after the registry
    // events for what already existed. An answer to an earlier sync that timed out carries another
    // number and is ignored by OnDone.
    pending_ = CoreSync(core_, pending_);
    synced_ = false;
    timespec until{};
    // An absolute time, so wake-ups for other reasons, such as a new port, do not lengthen the
    // wait. The wait gives up the lock while it sleeps, which lets the events in.
    pw_thread_loop_get_time(loop_, &until, kSyncSeconds * kNanosecondsPerSecond);
    while (!synced_ && !lost_) {
      if (pw_thread_loop_timed_wait_full(loop_, &until) != 0) return false;
    }
    return synced_;
  }

  // The nodes, lock held, after a Sync.
  NodeList Nodes() const {
    // Copies the nodes, so the list stays usable when the registry changes or the Graph goes. A
    // node that is both a sink and a source is put in both lists.
    NodeList list;
    for (const auto& [id, info] : nodes_) {
      Node node = info.node;
      if (node.positions.empty()) {
        // A node that does not say its channels has them as its ports.
        for (const auto& [port, channel] : info.playback ? info.inPorts : info.outPorts)
          node.positions.push_back(channel.empty() ? "AUX" + std::to_string(port) : channel);
      }
      if (info.playback) list.playback.push_back(node);
      if (info.capture) list.capture.push_back(node);
    }
    auto byName = [](const Node& a, const Node& b) { return a.name < b.name; };
    std::sort(list.playback.begin(), list.playback.end(), byName);
    std::sort(list.capture.begin(), list.capture.end(), byName);
    return list;
  }

  // Whether the node of that id is still there (lock held).
  bool Present(uint32_t id) const { return nodes_.count(id) != 0; }
  // The ports the registry has shown of that node, in or out (lock held).
  size_t Ports(uint32_t id, bool in) const {
    // An unknown node counts as having no ports, which lets VirtualDevice::Start ask before its
    // nodes have appeared.
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? 0 : (in ? it->second.inPorts : it->second.outPorts).size();
  }

 private:
  static void OnDone(void* data, uint32_t id, int seq) {
    auto* self = static_cast<Graph*>(data);
    if (id == PW_ID_CORE && seq == self->pending_) {
      self->synced_ = true;
      pw_thread_loop_signal(self->loop_, false);
    }
  }

  static void OnError(void* data, uint32_t id, int, int res, const char*) {
    auto* self = static_cast<Graph*>(data);
    // Only a broken connection counts as the loss of the server. Other errors on the core leave
    // the graph in use.
    if (id == PW_ID_CORE && res == -EPIPE) {
      self->lost_ = true;
      pw_thread_loop_signal(self->loop_, false);
    }
  }

  // Called for each object the server announces, those that existed before the listener and those
  // that come later. Nodes and ports are kept, other types are passed over.
  static void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                       const spa_dict* props) {
    auto* self = static_cast<Graph*>(data);
    if (!props) return;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
      const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
      const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
      // Devices are looked up by name, so a node without one could not be chosen.
      if (!mediaClass || !name) return;
      const std::string_view kind = mediaClass;
      NodeInfo info;
      info.playback = kind == "Audio/Sink" || kind == "Audio/Duplex";
      info.capture =
          kind == "Audio/Source" || kind == "Audio/Source/Virtual" || kind == "Audio/Duplex";
      if (!info.playback && !info.capture) return;
      info.node.id = id;
      info.node.name = name;
      const char* description = spa_dict_lookup(props, PW_KEY_NODE_DESCRIPTION);
      // The text shown to people falls back from the description to the nickname and then to the
      // node's name, so it is never missing.
      if (!description) description = spa_dict_lookup(props, PW_KEY_NODE_NICK);
      info.node.description = description ? description : name;
      info.node.positions = SplitPositions(spa_dict_lookup(props, SPA_KEY_AUDIO_POSITION));
      if (info.node.positions.empty()) {
        // Without positions a plain count gives numbered ones: "2" becomes AUX0 and AUX1. Text
        // that is no number counts as 0 and leaves the positions to the ports, in Nodes().
        const char* count = spa_dict_lookup(props, PW_KEY_AUDIO_CHANNELS);
        const int channels = count ? std::atoi(count) : 0;
        for (int c = 0; c < channels && c < static_cast<int>(SPA_AUDIO_MAX_CHANNELS); ++c)
          info.node.positions.push_back("AUX" + std::to_string(c));
      }
      // Ports seen before their node keep their place.
      auto it = self->nodes_.find(id);
      if (it != self->nodes_.end()) {
        info.inPorts = std::move(it->second.inPorts);
        info.outPorts = std::move(it->second.outPorts);
      }
      self->nodes_[id] = std::move(info);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
      const char* node = spa_dict_lookup(props, PW_KEY_NODE_ID);
      const char* direction = spa_dict_lookup(props, PW_KEY_PORT_DIRECTION);
      const char* monitor = spa_dict_lookup(props, PW_KEY_PORT_MONITOR);
      // A sink's monitor ports are outputs that repeat what it plays. Counting them would give the
      // sink channels it does not have as a source.
      if (!node || !direction || (monitor && std::strcmp(monitor, "true") == 0)) return;
      const char* portId = spa_dict_lookup(props, PW_KEY_PORT_ID);
      const char* channel = spa_dict_lookup(props, PW_KEY_AUDIO_CHANNEL);
      // Creates the entry when the port comes before its node; the branch above later moves the
      // ports into the full entry.
      NodeInfo& info = self->nodes_[static_cast<uint32_t>(std::atoi(node))];
      auto& ports = std::strcmp(direction, "in") == 0 ? info.inPorts : info.outPorts;
      ports[portId ? static_cast<uint32_t>(std::atoi(portId)) : id] = channel ? channel : "";
      // Wakes VirtualDevice::Start, which waits for its ports to be shown.
      pw_thread_loop_signal(self->loop_, false);
    }
  }

  static void OnGlobalRemove(void* data, uint32_t id) {
    auto* self = static_cast<Graph*>(data);
    // The ids of ports and other objects are not keys of this map, so their removal changes
    // nothing here and wakes nobody.
    if (self->nodes_.erase(id) != 0) pw_thread_loop_signal(self->loop_, false);
  }

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_registry* registry_ = nullptr;
  spa_hook coreListener_{}, registryListener_{};
  bool started_ = false;
  bool synced_ = false, lost_ = false;
  int pending_ = 0;
  // Ports may name a node the registry has not shown yet; those without a name are dropped.
  std::map<uint32_t, NodeInfo> nodes_;
};

// The result points into the vector given, so the list must outlive it. Null when no node has the
// name.
const Node* Find(const std::vector<Node>& nodes, const std::string& name) {
  for (const Node& n : nodes)
    if (n.name == name) return &n;
  return nullptr;
}

// Channels count from 1: a node of two channels takes 1 and 2 and refuses 0 and 3. The process
// callbacks rely on this check when they index a frame with channel - 1. The first channel that
// does not exist is the one reported.
std::optional<Text> CheckChannels(const Node& node, const std::vector<int>& channels,
                                  bool playback) {
  for (int c : channels) {
    if (c >= 1 && c <= node.Channels()) continue;
    return Tr(
        playback ? QT_TRANSLATE_NOOP("veltrano", "播放设备 %1 没有第 %2 声道（它有 %3 个声道）")
                 : QT_TRANSLATE_NOOP("veltrano", "录音设备 %1 没有第 %2 声道（它有 %3 个声道）"),
        {Literal(node.name), Literal(std::to_string(c)), Literal(std::to_string(node.Channels()))});
  }
  return std::nullopt;
}

// Connects a stream of 48 kHz float samples, one channel per position ("FL", "AUX0", ...).
bool Connect(pw_stream* stream, const std::vector<std::string>& positions, pw_direction direction,
             pw_stream_flags more) {
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = kSampleRate;
  info.channels = static_cast<uint32_t>(std::min<size_t>(positions.size(), SPA_AUDIO_MAX_CHANNELS));
  for (uint32_t c = 0; c < info.channels; ++c) {
    // Names are looked up in SPA's own table, and one it does not know becomes the auxiliary
    // channel of its index. Each channel thus keeps a position, and the order of the samples stays
    // that of the list.
    const uint32_t position =
        spa_debug_type_find_type_short(spa_type_audio_channel, positions[c].c_str());
    info.position[c] = position == SPA_ID_INVALID ? SPA_AUDIO_CHANNEL_AUX0 + c : position;
  }
  // The format is built inside this buffer, so it must live until the connect call below has
  // returned.
  uint8_t buffer[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, buffer, sizeof buffer);
  const spa_pod* format = spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info);
  // Mapped buffers give the callbacks a plain pointer to the samples. The realtime flag runs them
  // on the data thread, so they must not wait for locks.
  const auto flags =
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS | more);
  return pw_stream_connect(stream, direction, PW_ID_ANY, flags, &format, 1) == 0;
}

// One stream, playback or capture, with the node's own channels so that nothing is remixed:
// channel n of the stream is channel n of the node.
class Stream {
 public:
  Stream(Graph& graph, const Node& node, bool playback, void* owner, void (*process)(void*))
      : channels_(node.Channels()), owner_(owner), process_(process), loop_(graph.Loop()) {
    // The stream is tied to the node by name and told not to move elsewhere, so a device that goes
    // ends the stream instead of sending the signal to another one. The stream takes over the
    // properties.
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, playback ? "Playback" : "Capture",
        PW_KEY_MEDIA_ROLE, "Production", PW_KEY_TARGET_OBJECT, node.name.c_str(),
        PW_KEY_NODE_DONT_RECONNECT, "true", PW_KEY_STREAM_DONT_REMIX, "true",
        PW_KEY_NODE_AUTOCONNECT, "true", nullptr);
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = &Stream::OnState;
      e.process = &Stream::OnProcess;
      return e;
    }();
    stream_ =
        pw_stream_new(graph.Core(), playback ? "veltrano-sweep" : "veltrano-microphone", props);
    if (!stream_) return;
    pw_stream_add_listener(stream_, &listener_, &events, this);

    connected_ =
        Connect(stream_, node.positions, playback ? PW_DIRECTION_OUTPUT : PW_DIRECTION_INPUT,
                PW_STREAM_FLAG_AUTOCONNECT);
  }

  // The caller holds the loop's lock here. What owner points to must still exist, as the callback
  // may run until the stream is destroyed.
  ~Stream() {
    if (stream_) pw_stream_destroy(stream_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool Connected() const { return stream_ && connected_; }
  pw_stream* Get() const { return stream_; }
  int Channels() const { return channels_; }
  // Lock held.
  const std::optional<std::string>& Failure() const { return failure_; }
  bool Streaming() const { return streaming_; }

 private:
  static void OnState(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* self = static_cast<Stream*>(data);
    if (state == PW_STREAM_STATE_STREAMING) self->streaming_ = true;
    // A stream is unconnected before it starts as well, so that state is a failure only after it
    // has streamed. The text may be empty; callers ask only whether there is one.
    if (state == PW_STREAM_STATE_ERROR ||
        (state == PW_STREAM_STATE_UNCONNECTED && self->streaming_))
      self->failure_ = error ? error : "";
    pw_thread_loop_signal(self->loop_, false);
  }
  static void OnProcess(void* data) {
    auto* self = static_cast<Stream*>(data);
    self->process_(self->owner_);
  }

  int channels_;
  void* owner_;
  void (*process_)(void*);
  pw_thread_loop* loop_;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
  bool connected_ = false;
  bool streaming_ = false;
  std::optional<std::string> failure_;
};

// The state the two process callbacks share; both run on the graph's data thread.
struct Session {
  const PlayRecord* request = nullptr;
  Stream* playback = nullptr;
  Stream* capture = nullptr;
  pw_thread_loop* loop = nullptr;
  // One list per entry of the request's inputChannels, in that order. They grow together, so the
  // first one's size stands for all, and there must be at least one.
  std::vector<std::vector<float>> recorded;
  size_t capacity = 0;
  std::atomic<bool> captureRunning{false};
  size_t length = 0;  // of the longest signal
  std::atomic<size_t> played{0};
  std::atomic<bool> playedAll{false};
  // Frames recorded since the signal ended. Only Record uses it, so it needs no atomic.
  size_t afterEnd = 0;
  std::atomic<bool> finished{false};

  // Fills one block for the sink. Channels without a signal, and the time before and after the
  // signals, stay silent.
  static void Play(void* data) {
    auto* s = static_cast<Session*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(s->playback->Get());
    if (!buffer) return;
    spa_data& d = buffer->buffer->datas[0];
    auto* out = static_cast<float*>(d.data);
    if (!out) return;
    const int channels = s->playback->Channels();
    const uint32_t stride = sizeof(float) * static_cast<uint32_t>(channels);
    uint64_t frames = d.maxsize / stride;
    // The server may ask for fewer frames than the buffer holds; zero means that it did not say.
    if (buffer->requested) frames = std::min<uint64_t>(frames, buffer->requested);
    std::fill(out, out + frames * static_cast<uint64_t>(channels), 0.0f);
    // The signal starts once the capture runs, so that the recording holds all of it.
    if (s->captureRunning.load()) {
      const size_t pos = s->played.load();
      // Samples are interleaved, so frame f of channel 3 in a stream of 8 lies at f * 8 + 2.
      // Shorter signals simply end early. Two outputs on the same channel do not add up: the later
      // one replaces the earlier.
      for (const Output& o : s->request->outputs) {
        const auto c = static_cast<uint64_t>(o.channel - 1);
        for (uint64_t f = 0; f < frames && pos + f < o.signal.size(); ++f)
          out[f * static_cast<uint64_t>(channels) + c] = o.signal[pos + f];
      }
      // Kept at the signal's length, so the progress does not pass 1. With 1000 frames in blocks
      // of 256 it goes 256, 512, 768, 1000, and the fourth block sets playedAll.
      s->played.store(std::min<size_t>(pos + frames, s->length));
      if (pos + frames >= s->length) s->playedAll.store(true);
    }
    d.chunk->offset = 0;
    d.chunk->stride = static_cast<int32_t>(stride);
    d.chunk->size = static_cast<uint32_t>(frames * stride);
    pw_stream_queue_buffer(s->playback->Get(), buffer);
  }

  static void Record(void* data) {
    auto* s = static_cast<Session*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(s->capture->Get());
    if (!buffer) return;
    const spa_data& d = buffer->buffer->datas[0];
    const auto* in = static_cast<const float*>(d.data);
    if (in && !s->finished.load()) {
      const int channels = s->capture->Channels();
      const uint32_t stride = sizeof(float) * static_cast<uint32_t>(channels);
      // Offset and size are both held within the buffer. With 8192 bytes, an offset of 1024 and a
      // size of 8192, 7168 bytes are read, which is 896 frames of two channels.
      const uint32_t offset = std::min(d.chunk->offset, d.maxsize);
      const uint32_t frames = std::min(d.chunk->size, d.maxsize - offset) / stride;
      in += offset / sizeof(float);
      // Read once per block, so the tail is counted from a block that began after the last signal
      // block was handed over. Sound still on its way through the devices falls into that tail.
      const bool ended = s->playedAll.load();
      for (uint32_t f = 0; f < frames; ++f) {
        // The lists were reserved to this capacity, so adding to them does not allocate memory on
        // the realtime thread.
        if (s->recorded.front().size() >= s->capacity) break;
        for (size_t k = 0; k < s->request->inputChannels.size(); ++k) {
          const int c = s->request->inputChannels[k];
          s->recorded[k].push_back(
              in[f * static_cast<uint32_t>(channels) + static_cast<uint32_t>(c - 1)]);
        }
        if (ended) ++s->afterEnd;
      }
      // Set after the first block is stored, so the recording begins before the signal does.
      s->captureRunning.store(true);
      // Ends in whole blocks: a tail of 1000 frames in blocks of 256 takes four, or 1024 frames. A
      // full recording also ends it, even if the signal has not.
      if ((ended && s->afterEnd >= s->request->tailFrames) ||
          s->recorded.front().size() >= s->capacity) {
        s->finished.store(true);
        pw_thread_loop_signal(s->loop, false);
      }
    }
    pw_stream_queue_buffer(s->capture->Get(), buffer);
  }
};

}  // namespace

// The graph is declared before the stream, so the stream would go first even without the
// destructor's explicit reset.
struct InputMeter::Impl {
  Graph graph;
  std::unique_ptr<Stream> stream;
  // What the realtime thread reads instead of stream, which the main thread sets and resets:
  // null until the stream is whole and again before it goes.
  std::atomic<pw_stream*> live{nullptr};
  // Starts at 1 so that a division by it is never by zero, and is stored before live, so a
  // callback that sees the stream also sees its channel count.
  std::atomic<uint32_t> channels{1};
  int channel = 1;
  uint32_t node = 0;
  std::string name;
  std::optional<params::Text> error;
  std::atomic<float> peak{0};
  std::atomic<bool> heard{false};

  static void Process(void* data) {
    auto* self = static_cast<Impl*>(data);
    pw_stream* s = self->live.load();
    if (!s) return;
    pw_buffer* buffer = pw_stream_dequeue_buffer(s);
    if (!buffer) return;
    const spa_data& d = buffer->buffer->datas[0];
    const auto* in = static_cast<const float*>(d.data);
    if (in) {
      const uint32_t channels = self->channels.load();
      const uint32_t offset = std::min(d.chunk->offset, d.maxsize);
      // Whole frames only; a partial frame at the end of the data is left out.
      const uint32_t frames =
          std::min(d.chunk->size, d.maxsize - offset) / (sizeof(float) * channels);
      in += offset / sizeof(float);
      float loudest = 0;
      for (uint32_t f = 0; f < frames; ++f)
        loudest = std::max(loudest,
                           std::abs(in[f * channels + static_cast<uint32_t>(self->channel - 1)]));
      float seen = self->peak.load();
      // Raises the peak unless it is already higher. When TakePeakDbfs resets it in between, the
      // exchange fails, seen is read anew and the comparison is made again, so the block's peak is
      // not lost.
      while (loudest > seen && !self->peak.compare_exchange_weak(seen, loudest)) {
      }
      self->heard.store(true);
    }
    pw_stream_queue_buffer(s, buffer);
  }
};

// Failures are kept in error rather than thrown, and the meter then has no live stream. Error()
// tells the caller which it was.
InputMeter::InputMeter(const std::string& captureNode, int channel)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.channel = channel;
  Graph::Lock lock(m.graph);
  if (!m.graph.Connected() || !m.graph.Sync()) {
    m.error = NoServer();
    return;
  }
  const NodeList nodes = m.graph.Nodes();
  const Node* source = Find(nodes.capture, captureNode);
  if (!source) {
    m.error = Tr(QT_TRANSLATE_NOOP("veltrano", "没有名为 %1 的录音设备"), {Literal(captureNode)});
    return;
  }
  if (auto e = CheckChannels(*source, {channel}, false)) {
    m.error = e;
    return;
  }
  // The id is kept to notice the device going, the name for the message about it.
  m.node = source->id;
  m.name = source->name;
  m.stream = std::make_unique<Stream>(m.graph, *source, false, &m, &Impl::Process);
  if (!m.stream->Connected()) {
    m.error = Tr(QT_TRANSLATE_NOOP("veltrano", "声音服务器拒绝了播放或录音"));
    return;
  }
  m.channels.store(static_cast<uint32_t>(m.stream->Channels()));
  m.live.store(m.stream->Get());
}

// The lock is released at the end of this body, before impl_ and its Graph are destroyed. Stopping
// the loop with the lock held could wait for ever.
InputMeter::~InputMeter() {
  Graph::Lock lock(impl_->graph);
  impl_->live.store(nullptr);
  impl_->stream.reset();
}

// The highest level since the last call, which the exchange resets. A peak of 1.0 is 0 dBFS and
// 0.5 is about -6; digital silence gives -200 in place of minus infinity. Nothing is returned
// before the first block has come.
std::optional<double> InputMeter::TakePeakDbfs() {
  if (!impl_->heard.load()) return std::nullopt;
  const float peak = impl_->peak.exchange(0);
  return peak > 0 ? 20 * std::log10(static_cast<double>(peak)) : -200.0;
}

std::optional<params::Text> InputMeter::Error() const {
  Graph::Lock lock(impl_->graph);
  // A failure from the constructor comes first, then the loss of the device, then that of the
  // server.
  if (impl_->error) return impl_->error;
  if (impl_->stream && (impl_->stream->Failure() || !impl_->graph.Present(impl_->node)))
    return Tr(QT_TRANSLATE_NOOP("veltrano", "录音设备 %1 在测量中断开了"), {Literal(impl_->name)});
  if (!impl_->graph.Connected()) return NoServer();
  return std::nullopt;
}

size_t Frames(const PlayRecord& request) {
  size_t longest = 0;
  for (const Output& o : request.outputs)
    longest = std::max(longest, o.signal.size());
  return longest;
}

// Opens a connection for this one call. The lock is declared after the graph and so is released
// before the graph goes.
NodeList ListNodes() {
  Graph graph;
  Graph::Lock lock(graph);
  if (!graph.Connected() || !graph.Sync()) {
    NodeList list;
    list.error = NoServer();
    return list;
  }
  return graph.Nodes();
}

// Blocks the calling thread until the recording is whole, fails or is cancelled. The lock is held
// throughout except while waiting and while the progress callback runs.
Recording PlayAndRecord(const PlayRecord& request) {
  Recording result;
  Graph graph;
  Graph::Lock lock(graph);
  if (!graph.Connected() || !graph.Sync()) {
    result.error = NoServer();
    return result;
  }
  // A copy that lives to the end of the call, so sink and source stay valid even after the
  // registry has dropped the nodes.
  const NodeList nodes = graph.Nodes();
  const Node* sink = Find(nodes.playback, request.playbackNode);
  if (!sink) {
    result.error = Tr(QT_TRANSLATE_NOOP("veltrano", "没有名为 %1 的播放设备"),
                      {Literal(request.playbackNode)});
    return result;
  }
  const Node* source = Find(nodes.capture, request.captureNode);
  if (!source) {
    result.error =
        Tr(QT_TRANSLATE_NOOP("veltrano", "没有名为 %1 的录音设备"), {Literal(request.captureNode)});
    return result;
  }
  std::vector<int> outputChannels;
  for (const Output& o : request.outputs)
    outputChannels.push_back(o.channel);
  if (auto e = CheckChannels(*sink, outputChannels, true)) {
    result.error = e;
    return result;
  }
  if (auto e = CheckChannels(*source, request.inputChannels, false)) {
    result.error = e;
    return result;
  }
  // With nothing to record there is nothing to play for: the result is empty and has no error.
  // Session also needs at least one recorded channel.
  if (request.inputChannels.empty()) return result;

  Session session;
  session.request = &request;
  session.loop = graph.Loop();
  session.length = Frames(request);
  // Two seconds beyond signal and tail make room for what is recorded before the signal starts and
  // while it is on its way. One second of signal with a tenth of tail gives room for 3.1 seconds.
  session.capacity = session.length + request.tailFrames + 2 * kSampleRate;
  session.recorded.resize(request.inputChannels.size());
  for (auto& channel : session.recorded)
    channel.reserve(session.capacity);

  // Both streams are declared after the session and thus destroyed before it, while the lock is
  // still held.
  Stream capture(graph, *source, false, &session, &Session::Record);
  session.capture = &capture;
  Stream playback(graph, *sink, true, &session, &Session::Play);
  session.playback = &playback;
  if (!capture.Connected() || !playback.Connected()) {
    result.error = Tr(QT_TRANSLATE_NOOP("veltrano", "声音服务器拒绝了播放或录音"));
    return result;
  }

  const double seconds = static_cast<double>(session.length + request.tailFrames) / kSampleRate;
  timespec until{};
  // One deadline for the whole run: signal, tail and five seconds for starting. A signal of 1
  // second with a tail of 0.1 has 6.1 seconds.
  pw_thread_loop_get_time(graph.Loop(), &until,
                          static_cast<int64_t>((seconds + kStartGraceSeconds) *
                                               static_cast<double>(kNanosecondsPerSecond)));
  timespec tick{};
  for (;;) {
    if (session.finished.load()) break;
    if (!graph.Connected()) {
      result.error = NoServer();
      break;
    }
    // Looked up by id, so a device that was unplugged and came back as a new node counts as gone:
    // the streams belonged to the old one.
    const Node* gone = !graph.Present(sink->id)     ? sink
                       : !graph.Present(source->id) ? source
                                                    : nullptr;
    if (gone || playback.Failure() || capture.Failure()) {
      // A missing node decides which device is named. Otherwise it is the stream that failed,
      // playback first if both did.
      const bool playbackGone = gone ? gone == sink : playback.Failure().has_value();
      result.error = Tr(playbackGone ? QT_TRANSLATE_NOOP("veltrano", "播放设备 %1 在测量中断开了")
                                     : QT_TRANSLATE_NOOP("veltrano", "录音设备 %1 在测量中断开了"),
                        {Literal(playbackGone ? sink->name : source->name)});
      break;
    }
    if (request.cancel && request.cancel->load()) {
      result.error = Tr(QT_TRANSLATE_NOOP("veltrano", "测量已取消"));
      break;
    }
    // Wake at least ten times a second for the progress and the cancel flag.
    pw_thread_loop_get_time(graph.Loop(), &tick, kNanosecondsPerSecond / 10);
    const bool late = tick.tv_sec > until.tv_sec ||
                      (tick.tv_sec == until.tv_sec && tick.tv_nsec >= until.tv_nsec);
    if (late) {
      result.error = Tr(QT_TRANSLATE_NOOP(
          "veltrano", "声音服务器没有开始播放和录音（会话管理器 WirePlumber 是否在运行？）"));
      break;
    }
    if (request.progress && session.length > 0) {
      // The callback is the caller's code and may take its time, so it runs without the lock and
      // the loop can go on handling events.
      pw_thread_loop_unlock(graph.Loop());
      request.progress(static_cast<double>(session.played.load()) /
                       static_cast<double>(session.length));
      pw_thread_loop_lock(graph.Loop());
    }
    // Returns at a signal or at the tick, whichever is first; the loop then checks everything
    // again, so it does not matter which it was.
    pw_thread_loop_timed_wait_full(graph.Loop(), &tick);
  }
  // Stop the callbacks before the session they write goes.
  pw_stream_set_active(playback.Get(), false);
  pw_stream_set_active(capture.Get(), false);
  // Moved out only after both streams were set inactive. A run with an error returns no channels,
  // not even those recorded so far.
  if (!result.error) result.channels = std::move(session.recorded);
  return result;
}

namespace {

// Frames of several channels handed from the sink's process callback to the source's; one
// writer, one reader, no locks.
class FrameRing {
 public:
  // Changes the sizes without any protection, so it must be done before either callback can run.
  void Reset(size_t channels, size_t frames) {
    channels_ = channels;
    data_.assign(channels * frames, 0.0f);
    frames_ = frames;
    written_ = read_ = 0;
  }
  // Both counters only grow and are reduced to a slot when used: with 8 frames, 10 written and 6
  // read, 4 are waiting and the next goes to slot 2.
  size_t Filled() const { return written_.load() - read_.load(); }
  // Drops what does not fit: the reader has stopped.
  void Write(const float* in, size_t frames) {
    const size_t w = written_.load();
    frames = std::min(frames, frames_ - (w - read_.load()));
    for (size_t f = 0; f < frames; ++f)
      std::copy_n(in + f * channels_, channels_, &data_[((w + f) % frames_) * channels_]);
    // Stored after the copying, so the reader does not see frames that are not yet there. Read
    // likewise frees its frames only after it has copied them.
    written_.store(w + frames);
  }
  // Does not check how much is waiting; the caller must have seen at least that many frames in
  // Filled().
  void Read(float* out, size_t frames) {
    const size_t r = read_.load();
    for (size_t f = 0; f < frames; ++f)
      std::copy_n(&data_[((r + f) % frames_) * channels_], channels_, out + f * channels_);
    read_.store(r + frames);
  }

 private:
  size_t channels_ = 0, frames_ = 0;
  std::vector<float> data_;
  std::atomic<size_t> written_{0}, read_{0};
};

// A stream that stands as a node of its own (a sink or a source) rather than playing to one.
class NodeStream {
 public:
  NodeStream(Graph& graph, const std::string& name, const std::string& description,
             const std::vector<std::string>& positions, bool sink, void* owner,
             void (*process)(void*))
      : owner_(owner), process_(process), loop_(graph.Loop()) {
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS, sink ? "Audio/Sink" : "Audio/Source",
        PW_KEY_NODE_NAME, name.c_str(), PW_KEY_NODE_DESCRIPTION, description.c_str(),
        // One driver for both halves, so that they run in the same cycles.
        PW_KEY_NODE_GROUP, "veltrano-virtual-device", nullptr);
    std::string positionList;
    // Joined with commas, so that FL and FR give "FL,FR". SplitPositions reads the same form back
    // from the registry.
    for (const std::string& p : positions)
      positionList += (positionList.empty() ? "" : ",") + p;
    pw_properties_set(props, PW_KEY_AUDIO_CHANNELS, std::to_string(positions.size()).c_str());
    pw_properties_set(props, SPA_KEY_AUDIO_POSITION, positionList.c_str());
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.process = &NodeStream::OnProcess;
      e.state_changed = &NodeStream::OnState;
      return e;
    }();
    stream_ = pw_stream_new(graph.Core(), name.c_str(), props);
    if (!stream_) return;
    pw_stream_add_listener(stream_, &listener_, &events, this);
    // What others play to the sink comes in, so its direction is input, and the source's is
    // output. Without the autoconnect flag the nodes wait for others to link to them.
    connected_ = Connect(stream_, positions, sink ? PW_DIRECTION_INPUT : PW_DIRECTION_OUTPUT,
                         PW_STREAM_FLAG_NONE);
  }
  ~NodeStream() {
    if (stream_) pw_stream_destroy(stream_);
  }
  NodeStream(const NodeStream&) = delete;
  NodeStream& operator=(const NodeStream&) = delete;

  bool Connected() const { return stream_ && connected_; }
  pw_stream* Get() const { return stream_; }
  // Lock held: the node has its ports (the format is agreed), or it failed.
  bool Ready() const { return ready_; }
  bool Failed() const { return failed_; }

 private:
  static void OnProcess(void* data) {
    auto* self = static_cast<NodeStream*>(data);
    self->process_(self->owner_);
  }
  static void OnState(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* self = static_cast<NodeStream*>(data);
    // Either state means that the format is agreed. A node nobody uses may stay paused, so
    // streaming is not required.
    if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) self->ready_ = true;
    if (state == PW_STREAM_STATE_ERROR) self->failed_ = true;
    pw_thread_loop_signal(self->loop_, false);
  }
  void* owner_;
  void (*process_)(void*);
  pw_thread_loop* loop_;
  bool ready_ = false, failed_ = false;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
  bool connected_ = false;
};

}  // namespace

struct VirtualDevice::Impl {
  DeviceNodes nodes;
  size_t inChannels = 0, outChannels = 0;
  std::vector<float> processed;  // kMaxFrames of the source's channels
  FrameRing ring;
  // Whether Source hands out the ring's frames or silence while it waits for the ring to fill.
  bool flowing = false;  // source side only
  Graph graph;
  std::unique_ptr<NodeStream> sink, source;

  static void Sink(void* data) {
    auto* self = static_cast<Impl*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->sink->Get());
    if (!buffer) return;
    const spa_data& d = buffer->buffer->datas[0];
    const auto* in = static_cast<const float*>(d.data);
    if (in) {
      const auto stride = static_cast<uint32_t>(sizeof(float) * self->inChannels);
      const uint32_t offset = std::min(d.chunk->offset, d.maxsize);
      // The work buffer holds kMaxFrames, so the frames of a longer block beyond that are dropped.
      const size_t frames =
          std::min<size_t>(std::min(d.chunk->size, d.maxsize - offset) / stride, kMaxFrames);
      in += offset / sizeof(float);
      // Runs the owner's processing on the data thread, so it must neither wait nor take longer
      // than a cycle. It turns frames of the sink's channels into frames of the source's.
      self->nodes.process(in, self->processed.data(), frames);
      self->ring.Write(self->processed.data(), frames);
    }
    pw_stream_queue_buffer(self->sink->Get(), buffer);
  }

  static void Source(void* data) {
    auto* self = static_cast<Impl*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->source->Get());
    if (!buffer) return;
    spa_data& d = buffer->buffer->datas[0];
    auto* out = static_cast<float*>(d.data);
    if (!out) return;
    const auto stride = static_cast<uint32_t>(sizeof(float) * self->outChannels);
    uint64_t frames = d.maxsize / stride;
    if (buffer->requested) frames = std::min<uint64_t>(frames, buffer->requested);
    // Start once two blocks wait, so that whichever half the cycle runs first, the source
    // never runs dry; run dry (nothing plays to the sink), start over.
    if (!self->flowing && self->ring.Filled() >= 2 * frames) self->flowing = true;
    if (self->flowing && self->ring.Filled() < frames) self->flowing = false;
    if (self->flowing) {
      self->ring.Read(out, frames);
    } else {
      std::fill(out, out + frames * self->outChannels, 0.0f);
    }
    d.chunk->offset = 0;
    d.chunk->stride = static_cast<int32_t>(stride);
    d.chunk->size = static_cast<uint32_t>(frames * stride);
    pw_stream_queue_buffer(self->source->Get(), buffer);
  }
};

VirtualDevice::VirtualDevice() = default;

VirtualDevice::~VirtualDevice() {
  Stop();
}

std::optional<params::Text> VirtualDevice::Start(DeviceNodes nodes) {
  // A second Start replaces the running device. After a failure impl_ stays, and the next Stop,
  // Start or the destructor frees it.
  Stop();
  impl_ = new Impl;
  Impl& d = *impl_;
  d.nodes = std::move(nodes);
  d.inChannels = d.nodes.sinkPositions.size();
  d.outChannels = d.nodes.sourcePositions.size();
  // The buffers and the ring get their sizes before the streams exist, because the callbacks use
  // them as soon as they run.
  d.processed.assign(kMaxFrames * d.outChannels, 0.0f);
  d.ring.Reset(d.outChannels, 4 * kMaxFrames);
  Graph::Lock lock(d.graph);
  if (!d.graph.Connected() || !d.graph.Sync()) return NoServer();
  d.sink = std::make_unique<NodeStream>(d.graph, d.nodes.sinkName, d.nodes.sinkDescription,
                                        d.nodes.sinkPositions, true, &d, &Impl::Sink);
  d.source = std::make_unique<NodeStream>(d.graph, d.nodes.sourceName, d.nodes.sourceDescription,
                                          d.nodes.sourcePositions, false, &d, &Impl::Source);
  const auto refused = [] {
    return Tr(QT_TRANSLATE_NOOP("veltrano", "声音服务器拒绝了播放或录音"));
  };
  if (!d.sink->Connected() || !d.source->Connected()) return refused();
  timespec until{};
  pw_thread_loop_get_time(d.graph.Loop(), &until, kSyncSeconds * kNanosecondsPerSecond);
  // Ready once the registry shows every port, as other clients will see them.
  const auto ready = [&d] {
    return d.sink->Ready() && d.source->Ready() &&
           d.graph.Ports(pw_stream_get_node_id(d.sink->Get()), true) == d.inChannels &&
           d.graph.Ports(pw_stream_get_node_id(d.source->Get()), false) == d.outChannels;
  };
  // Each wait ends at a change of state, a new port or the deadline. Five seconds are given for
  // everything, and running out of them is reported as a refusal.
  while (!ready()) {
    if (d.sink->Failed() || d.source->Failed() || !d.graph.Connected() ||
        pw_thread_loop_timed_wait_full(d.graph.Loop(), &until) != 0)
      return refused();
  }
  // Everything the server made of them, ports included, is now there for other clients.
  if (!d.graph.Sync()) return NoServer();
  return std::nullopt;
}

void VirtualDevice::Stop() {
  if (!impl_) return;
  {
    // The streams go under the lock, and the block releases it before the delete, because the
    // Graph's destructor stops the loop and must not hold it. Calling Stop again finds impl_ null
    // and does nothing.
    Graph::Lock lock(impl_->graph);
    impl_->source.reset();
    impl_->sink.reset();
  }
  delete impl_;
  impl_ = nullptr;
}

}  // namespace audio
