/*
 * Runs a language server over two file descriptors with three threads. One thread reads frames and
 * another analyses texts once they have rested; both post their results into one inbox, which
 * run() empties on the calling thread. Protocol state, open documents and waiting requests belong
 * to that calling thread and need no lock, while the job queue and the position encoding are
 * shared with the worker under jobsMutex_. A text change clears the document's analysis and queues
 * a job; the finished result comes back through the inbox, is published as diagnostics and
 * releases the requests held for it.
 */
#include "lsp/server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "document/document.h"

namespace velmaro::lsp {

namespace {

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

void log(const QString& text) {
  std::fprintf(stderr, "velmaro-lsp: %s\n", text.toLocal8Bit().constData());
}

// A missing or non-numeric field reads as 0 and a negative one is raised to 0; without the clamp,
// -3 would become 4294967293 in the unsigned field.
Position positionOf(const QJsonValue& value) {
  const QJsonObject o = value.toObject();
  return {std::uint32_t(std::max<qint64>(0, o["line"].toInteger())),
          std::uint32_t(std::max<qint64>(0, o["character"].toInteger()))};
}

QString uriOf(const QJsonObject& params) {
  return params["textDocument"].toObject()["uri"].toString();
}

// Puts a backslash before each character that Markdown could take as markup, so "a*b" becomes
// "a\*b" and is shown as written.
QString markdownEscaped(std::string_view text) {
  QString out;
  for (const QChar c : QString::fromUtf8(text)) {
    if (QStringView(u"\\`*_[]<>#|~").contains(c)) out += u'\\';
    out += c;
  }
  return out;
}

QJsonObject editOf(const QString& uri, const Fix& fix) {
  const QJsonObject edit{{"range", toJson(fix.range)}, {"newText", fix.newText}};
  return {{"changes", QJsonObject{{uri, QJsonArray{edit}}}}};
}

}  // namespace

// If the pipe cannot be made, both ends stay at -1, which run() and the destructor test before
// they use them.
Server::Server(int in, int out, std::chrono::milliseconds quiet)
    : out_(out), in_(in), quiet_(quiet) {
  if (::pipe(stopPipe_) != 0) stopPipe_[0] = stopPipe_[1] = -1;
}

Server::~Server() {
  for (const int fd : stopPipe_)
    if (fd >= 0) ::close(fd);
}

// Both threads use the members, so they are joined before returning. An analysis under way at the
// end is waited for, and its result stays unread in the inbox.
int Server::run() {
  worker_ = std::thread([this] { analyseJobs(); });
  readerThread_ = std::thread([this] { readFrames(); });
  bool inputEnded = false;
  // The flags are plain bools because they are set by handlers that run inside this loop, on this
  // thread.
  while (!exited_ && !inputEnded && !outputFailed_) {
    Event event;
    {
      std::unique_lock lock(inboxMutex_);
      inboxReady_.wait(lock, [&] { return !inbox_.empty(); });
      // The event is moved out under the lock and handled after its release, so the other threads
      // can post while a message is being answered.
      event = std::move(inbox_.front());
      inbox_.pop_front();
    }
    if (const Frame* frame = std::get_if<Frame>(&event)) {
      inputEnded = frame->kind == Frame::Kind::End;
      if (!inputEnded) handleFrame(*frame);
    } else {
      handleAnalysed(std::get<Analysed>(event));
    }
  }
  if (stopPipe_[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &byte, 1);
  }
  {
    // The flag is set under the mutex so that the worker cannot test it, miss the change and then
    // sleep through the notification.
    std::lock_guard lock(jobsMutex_);
    stopping_ = true;
  }
  jobsReady_.notify_all();
  readerThread_.join();
  worker_.join();
  // A failed output decides the status even when the client had asked for a shutdown.
  if (outputFailed_) {
    log(QStringLiteral("falló la escritura en la salida: %1")
            .arg(QString::fromLocal8Bit(std::strerror(outputError_))));
    return 2;
  }
  return shutDown_ ? 0 : 1;
}

// Called from the reader and the worker. Waking one thread is enough, since run() is the only one
// that waits on the inbox.
void Server::post(Event event) {
  {
    std::lock_guard lock(inboxMutex_);
    inbox_.push_back(std::move(event));
  }
  inboxReady_.notify_one();
}

void Server::readFrames() {
  FrameReader reader(in_, stopPipe_[0]);
  for (;;) {
    Frame frame = reader.next();
    // Read before the move, after which the frame's contents can no longer be relied on. The end
    // frame is posted too, as it is what tells run() that the input is over.
    const bool end = frame.kind == Frame::Kind::End;
    post(std::move(frame));
    if (end) return;
  }
}

// Waits for the first document whose text has rested long enough, analyses it
// and hands the result to the server's thread. A newer text of the same
// document replaces the job and its time; one that comes while the older
// is being analysed gets a job of its own, and the older result is dropped.
void Server::analyseJobs() {
  std::unique_lock lock(jobsMutex_);
  for (;;) {
    if (stopping_) return;
    if (jobs_.empty()) {
      // Every wait is followed by a fresh start of the loop, so a spurious wake-up, a new job or a
      // stop request is handled by the same tests.
      jobsReady_.wait(lock);
      continue;
    }
    auto first = std::min_element(jobs_.begin(), jobs_.end(), [](const auto& a, const auto& b) {
      return a.second.due < b.second.due;
    });
    if (std::chrono::steady_clock::now() < first->second.due) {
      // The wait ends early when changed() notifies, and the earliest job is then chosen anew,
      // because the one waited for may have been postponed or removed.
      jobsReady_.wait_until(lock, first->second.due);
      continue;
    }
    // Copied, because erasing the entry destroys its key.
    const QString uri = first->first;
    Job job = std::move(first->second);
    jobs_.erase(first);
    const PositionEncoding encoding = encoding_;
    // The analysis runs without the lock; otherwise each edit or close would hold up the server's
    // thread until it was done.
    lock.unlock();
    auto analysis = std::make_shared<DocumentAnalysis>(analyse(job.text, uri, encoding));
    job.text = {};
    post(Analysed{uri, job.version, std::move(analysis)});
    lock.lock();
  }
}

// Errors found here carry a null id, since no request id could be read from the message.
void Server::handleFrame(const Frame& frame) {
  if (frame.kind == Frame::Kind::Bad) {
    log(QStringLiteral("descartado: %1").arg(frame.problem));
    replyError(QJsonValue::Null, kParseError, frame.problem);
    return;
  }
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(frame.body, &error);
  if (error.error != QJsonParseError::NoError) {
    replyError(QJsonValue::Null, kParseError,
               QStringLiteral("JSON no válido: %1").arg(error.errorString()));
    return;
  }
  // This also turns away an array, the JSON-RPC form of a batch, with a single error.
  if (!json.isObject()) {
    replyError(QJsonValue::Null, kInvalidRequest, QStringLiteral("se esperaba un objeto"));
    return;
  }
  handleMessage(json.object());
}

void Server::handleMessage(const QJsonObject& message) {
  const QJsonValue id = message["id"];
  // Presence is tested apart from the value: a message without an id is a notification, while one
  // with a null id is refused below as an invalid request.
  const bool hasId = message.contains("id");
  if (!message["method"].isString()) {
    // A client's answer to a request of ours: the server makes none.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    replyError(hasId ? id : QJsonValue::Null, kInvalidRequest, QStringLiteral("falta el método"));
    return;
  }
  const QString method = message["method"].toString();
  const QJsonValue params = message["params"];
  // Absent, null and array parameters pass and reach the handlers as an empty object. A
  // notification with a plain value here is dropped without an answer, as notifications get none.
  if (!params.isUndefined() && !params.isObject() && !params.isArray() && !params.isNull()) {
    if (hasId) replyError(id, kInvalidParams, QStringLiteral("parámetros no válidos"));
    return;
  }
  if (hasId) {
    if (!id.isString() && !id.isDouble()) {
      replyError(QJsonValue::Null, kInvalidRequest, QStringLiteral("identificador no válido"));
      return;
    }
    handleRequest(id, method, params.toObject());
  } else {
    handleNotification(method, params.toObject());
  }
}

// The order of the tests decides the error: an unknown method sent before initialize gets -32002,
// and -32601 only once the server is running.
void Server::handleRequest(const QJsonValue& id, const QString& method, const QJsonObject& params) {
  if (method == u"initialize") {
    if (initialized_)
      replyError(id, kInvalidRequest, QStringLiteral("el servidor ya está iniciado"));
    else
      reply(id, initialize(params));
    return;
  }
  if (!initialized_) {
    replyError(id, kServerNotInitialized, QStringLiteral("el servidor no está iniciado"));
    return;
  }
  if (shutDown_) {
    replyError(id, kInvalidRequest, QStringLiteral("el servidor se está cerrando"));
    return;
  }
  if (method == u"shutdown") {
    shutDown_ = true;
    reply(id, QJsonValue::Null);
    return;
  }
  if (method == u"textDocument/hover" || method == u"textDocument/codeAction" ||
      method == u"textDocument/documentSymbol") {
    // A copy of the request, since it may outlive the message while it waits for the analysis.
    const Waiting request{id, method, params};
    const auto document = documents_.find(uriOf(params));
    if (document == documents_.end())
      reply(id, QJsonValue::Null);
    else if (document->second.analysis)
      answerFor(document->second, request);
    else
      waiting_.push_back(request);  // answered on the text the client has now
    return;
  }
  replyError(id, kMethodNotFound, QStringLiteral("método desconocido: %1").arg(method));
}

void Server::handleNotification(const QString& method, const QJsonObject& params) {
  // Tested before the state, so exit ends the loop even when initialize or shutdown never came.
  if (method == u"exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutDown_) return;
  const QJsonObject document = params["textDocument"].toObject();
  const QString uri = document["uri"].toString();
  if (method == u"textDocument/didOpen") {
    changed(uri, document["version"].toInt(), document["text"].toString());
  } else if (method == u"textDocument/didChange") {
    // A change to a document that is not open, or one with no entries, is ignored.
    const QJsonArray changes = params["contentChanges"].toArray();
    // Full sync: each change holds the whole text, the last one the newest.
    if (!changes.isEmpty() && documents_.count(uri))
      changed(uri, document["version"].toInt(), changes.last()["text"].toString());
  } else if (method == u"textDocument/didClose") {
    closed(uri);
  } else if (method == u"$/cancelRequest") {
    // Only a request still waiting can be cancelled; one already answered is not found. Ids
    // compare with their JSON type, so "7" does not cancel 7.
    const QJsonValue id = params["id"];
    const auto at = std::find_if(waiting_.begin(), waiting_.end(),
                                 [&](const Waiting& w) { return w.id == id; });
    if (at != waiting_.end()) {
      // The reply comes before the erase, which would invalidate the id it reads.
      replyError(at->id, kRequestCancelled, QStringLiteral("cancelada"));
      waiting_.erase(at);
    }
  }
  // didSave brings nothing that didChange has not: the text is the same.
}

// Documents are refused until this has run, so no job is queued before the encoding is settled.
QJsonObject Server::initialize(const QJsonObject& params) {
  initialized_ = true;
  const QJsonArray offered =
      params["capabilities"].toObject()["general"].toObject()["positionEncodings"].toArray();
  if (offered.contains(QStringLiteral("utf-32"))) {
    // The worker reads the encoding under this mutex. The read below needs no lock, as only this
    // thread writes it.
    std::lock_guard lock(jobsMutex_);
    encoding_ = PositionEncoding::Utf32;
  }
  // Change kind 1 asks the client for the whole text each time, which handleNotification() relies
  // on when it reads only the last entry.
  const QJsonObject capabilities{
      {"positionEncoding", encoding_ == PositionEncoding::Utf32 ? "utf-32" : "utf-16"},
      {"textDocumentSync",
       QJsonObject{{"openClose", true}, {"change", 1}, {"save", QJsonObject{{"includeText", false}}}}},
      {"hoverProvider", true},
      {"codeActionProvider", QJsonObject{{"codeActionKinds", QJsonArray{"quickfix"}}}},
      {"documentSymbolProvider", true}};
  return {{"capabilities", capabilities},
          {"serverInfo", QJsonObject{{"name", "velmaro-lsp"}, {"version", VELMARO_VERSION}}}};
}

void Server::changed(const QString& uri, int version, const QString& text) {
  Document& document = documents_[uri];
  document.version = version;
  document.text = document::fromEditor(text);
  // With no analysis, new requests on this document wait instead of being answered from the older
  // text.
  document.analysis.reset();
  {
    std::lock_guard lock(jobsMutex_);
    // Overwrites a job not yet started, and with it the due time: with 200 ms of quiet, texts at 0
    // and 150 ms give one analysis, due at 350 ms.
    jobs_[uri] = {version, document.text, std::chrono::steady_clock::now() + quiet_};
  }
  jobsReady_.notify_one();
}

// Removes a job not yet started; the result of one already running is dropped by handleAnalysed(),
// which no longer finds the document.
void Server::closed(const QString& uri) {
  {
    std::lock_guard lock(jobsMutex_);
    jobs_.erase(uri);
  }
  documents_.erase(uri);
  // The predicate answers each request as it selects it for removal, so none is left without a
  // reply.
  std::erase_if(waiting_, [&](const Waiting& w) {
    if (uriOf(w.params) != uri) return false;
    reply(w.id, QJsonValue::Null);
    return true;
  });
  // An empty list makes the client clear the diagnostics it still shows.
  notify("textDocument/publishDiagnostics",
         {{"uri", uri}, {"diagnostics", QJsonArray{}}});
}

// A result counts only for the version it was made from: if version 4 arrives while 3 is being
// analysed, the result of 3 is dropped and waiting requests stay until that of 4.
void Server::handleAnalysed(const Analysed& analysed) {
  const auto at = documents_.find(analysed.uri);
  if (at == documents_.end() || at->second.version != analysed.version || at->second.analysis)
    return;  // closed or changed since
  Document& document = at->second;
  document.analysis = analysed.analysis;
  notify("textDocument/publishDiagnostics", {{"uri", analysed.uri},
                                              {"version", document.version},
                                              {"diagnostics", document.analysis->diagnostics}});
  std::erase_if(waiting_, [&](const Waiting& w) {
    if (uriOf(w.params) != analysed.uri) return false;
    answerFor(document, w);
    return true;
  });
}

// The document must have its analysis, which is dereferenced unchecked; both callers make sure of
// it.
void Server::answerFor(const Document& document, const Waiting& request) {
  const DocumentAnalysis& analysis = *document.analysis;
  if (request.method == u"textDocument/documentSymbol") {
    reply(request.id, analysis.symbols);
    return;
  }
  if (request.method == u"textDocument/hover") {
    const Position at = positionOf(request.params["position"]);
    QStringList parts;
    std::optional<Range> range;
    for (const Shown& shown : analysis.shown) {
      // The end of a range counts as inside, so a hover at character 7 matches a range from 4 to 7
      // on that line.
      if (!shown.range.contains(at)) continue;
      const auto hover = [](const auto& info) {
        // The three texts are put in by one call, so a "%1" within a title is not taken for a
        // placeholder.
        return QStringLiteral("**%1 · %2**\n\n%3")
            .arg(QString::fromUtf8(info.id), markdownEscaped(info.title),
                 markdownEscaped(explanationFor(info, Reader::Window)));
      };
      const QString part =
          shown.note ? hover(noteInfo(*shown.note)) : hover(kindInfo(shown.kind));
      // Findings with the same explanation at one place are shown once, and the range answered is
      // that of the first match.
      if (!parts.contains(part)) parts << part;
      if (!range) range = shown.range;
    }
    if (parts.isEmpty()) {
      reply(request.id, QJsonValue::Null);
      return;
    }
    reply(request.id,
          QJsonObject{{"contents", QJsonObject{{"kind", "markdown"},
                                               {"value", parts.join(QStringLiteral("\n\n---\n\n"))}}},
                      {"range", toJson(*range)}});
    return;
  }
  // textDocument/codeAction
  const QJsonObject where = request.params["range"].toObject();
  // A bare caret works as a range: 7 to 7 meets a finding from 4 to 7, because both ends are
  // inclusive.
  const Range range{positionOf(where["start"]), positionOf(where["end"])};
  const QString uri = uriOf(request.params);
  QJsonArray actions;
  for (const Shown& shown : analysis.shown) {
    if (!shown.fix || !shown.range.meets(range)) continue;
    actions.append(QJsonObject{
        {"title", shown.fix->title},
        {"kind", "quickfix"},
        {"isPreferred", true},
        {"diagnostics", QJsonArray{analysis.diagnostics[qsizetype(shown.diagnostic)]}},
        {"edit", editOf(uri, *shown.fix)}});
  }
  reply(request.id, actions);
}

void Server::reply(const QJsonValue& id, const QJsonValue& result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

void Server::replyError(const QJsonValue& id, int code, const QString& message) {
  send({{"jsonrpc", "2.0"},
        {"id", id},
        {"error", QJsonObject{{"code", code}, {"message", message}}}});
}

void Server::notify(const QString& method, const QJsonObject& params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

// After the first failure nothing more is written, and run() stops once the current event is
// handled.
void Server::send(const QJsonObject& message) {
  if (!outputFailed_ && !writeFrame(out_, message)) {
    outputFailed_ = true;
    // Saved at once, before a later call can overwrite errno; run() reports it after the threads
    // have ended.
    outputError_ = errno;
  }
}

}  // namespace velmaro::lsp
