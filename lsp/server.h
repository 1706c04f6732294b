// The language server: the protocol's messages read on a thread of their own,
// answered on the server's thread, and each document's analyses on a worker
// that waits for the typing to pause.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "lsp/diagnostics.h"
#include "lsp/framing.h"

namespace velmaro::lsp {

// How long a document's text stays unchanged before it is analysed.
inline constexpr std::chrono::milliseconds kQuietTime{200};

class Server {
 public:
  Server(int in, int out, std::chrono::milliseconds quiet = kQuietTime);
  ~Server();
  // Serves until `exit` or the end of the input; answers the exit status:
  // 0 after a shutdown, 1 without one, 2 when the output failed.
  int run();

 private:
  struct Analysed {
    QString uri;
    int version;
    std::shared_ptr<DocumentAnalysis> analysis;
  };
  using Event = std::variant<Frame, Analysed>;
  struct Job {
    int version;
    QByteArray text;
    std::chrono::steady_clock::time_point due;
  };
  struct Document {
    int version = 0;
    QByteArray text;
    std::shared_ptr<DocumentAnalysis> analysis;  // of `version`, once it is done
  };
  struct Waiting {
    QJsonValue id;
    QString method;
    QJsonObject params;
  };

  void readFrames();
  void analyseJobs();
  void post(Event event);

  void handleFrame(const Frame& frame);
  void handleMessage(const QJsonObject& message);
  void handleRequest(const QJsonValue& id, const QString& method, const QJsonObject& params);
  void handleNotification(const QString& method, const QJsonObject& params);
  void handleAnalysed(const Analysed& analysed);
  void answerFor(const Document& document, const Waiting& request);

  QJsonObject initialize(const QJsonObject& params);
  void changed(const QString& uri, int version, const QString& text);
  void closed(const QString& uri);

  void reply(const QJsonValue& id, const QJsonValue& result);
  void replyError(const QJsonValue& id, int code, const QString& message);
  void notify(const QString& method, const QJsonObject& params);
  void send(const QJsonObject& message);

  int out_;
  int stopPipe_[2] = {-1, -1};  // written to end the reading
  int in_;
  std::chrono::milliseconds quiet_;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  bool initialized_ = false;
  bool shutDown_ = false;
  bool exited_ = false;
  bool outputFailed_ = false;
  int outputError_ = 0;
  std::map<QString, Document> documents_;
  std::vector<Waiting> waiting_;  // requests on a document whose analysis is not done

  std::mutex inboxMutex_;
  std::condition_variable inboxReady_;
  std::deque<Event> inbox_;

  std::mutex jobsMutex_;
  std::condition_variable jobsReady_;
  std::map<QString, Job> jobs_;
  bool stopping_ = false;

  std::thread worker_;
  std::thread readerThread_;
};

}  // namespace velmaro::lsp
