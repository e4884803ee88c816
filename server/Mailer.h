#pragma once
// Outgoing mail: each message becomes one RFC 5322 file in an outbox folder, or goes to an SMTP
// server (libcurl). Sending happens on a worker thread, so a request never waits for it.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace server {

struct MailSettings {
  std::string outboxDir;  // used when smtpUrl is empty
  std::string smtpUrl;    // smtp://host:port or smtps://...; may carry user:password
  // Reset mails carry a code that signs in as the account, so an smtp:// server must take
  // STARTTLS unless this is set (a relay on this machine or a trusted network).
  bool smtpPlain = false;
  std::string from = "Ironfield <no-reply@localhost>";
};

class Mailer {
 public:
  explicit Mailer(MailSettings settings);
  ~Mailer();
  Mailer(const Mailer&) = delete;
  Mailer& operator=(const Mailer&) = delete;

  /// Queues a plain-text mail to `to` (an address already checked to hold no spaces or line
  /// breaks).
  void send(const std::string& to, const std::string& subject, const std::string& body);

  /// The whole message as it is stored or sent, CRLF line ends.
  static std::string compose(const std::string& from, const std::string& to,
                             const std::string& subject, const std::string& body);

 private:
  struct Mail {
    std::string to;
    std::string message;
  };
  void run();
  void deliver(const Mail& mail);

  MailSettings settings_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Mail> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace server
