#include "server/Mailer.h"

#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "server/Crypto.h"

namespace server {

namespace {

std::string addressOf(const std::string& from) {
  auto open = from.find('<');
  auto close = from.find('>');
  if (open != std::string::npos && close != std::string::npos && close > open)
    return from.substr(open, close - open + 1);
  return "<" + from + ">";
}

struct Upload {
  const std::string* text;
  std::size_t offset = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  std::size_t left = upload->text->size() - upload->offset;
  std::size_t n = std::min(left, size * count);
  std::memcpy(buffer, upload->text->data() + upload->offset, n);
  upload->offset += n;
  return n;
}

}  // namespace

Mailer::Mailer(MailSettings settings) : settings_(std::move(settings)) {
  worker_ = std::thread([this] { run(); });
}

Mailer::~Mailer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

std::string Mailer::compose(const std::string& from, const std::string& to,
                            const std::string& subject, const std::string& body) {
  char date[64];
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  std::string domain = "localhost";
  std::string fromAddress = addressOf(from);
  if (auto at = fromAddress.find('@'); at != std::string::npos)
    domain = fromAddress.substr(at + 1, fromAddress.size() - at - 2);
  std::string message;
  message += "Date: " + std::string(date) + "\r\n";
  message += "From: " + from + "\r\n";
  message += "To: <" + to + ">\r\n";
  message += "Subject: " + subject + "\r\n";
  message += "Message-ID: <" + randomId() + "@" + domain + ">\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=utf-8\r\n";
  message += "Content-Transfer-Encoding: 8bit\r\n\r\n";
  std::size_t start = 0;
  while (start <= body.size()) {
    auto end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    message += body.substr(start, end - start) + "\r\n";
    start = end + 1;
  }
  return message;
}

void Mailer::send(const std::string& to, const std::string& subject, const std::string& body) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Mail{to, compose(settings_.from, to, subject, body)});
  }
  changed_.notify_all();
}

void Mailer::run() {
  for (;;) {
    Mail mail;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      mail = std::move(queue_.front());
      queue_.pop_front();
    }
    deliver(mail);
  }
}

void Mailer::deliver(const Mail& mail) {
  if (settings_.smtpUrl.empty()) {
    // Written under a temporary name and renamed, so a reader never sees half a mail.
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(settings_.outboxDir, ec);
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string name = std::to_string(stamp) + "-" + randomId();
    fs::path temporary = fs::path(settings_.outboxDir) / ("." + name + ".tmp");
    fs::path final = fs::path(settings_.outboxDir) / (name + ".eml");
    {
      std::ofstream out(temporary, std::ios::binary);
      out << mail.message;
      out.flush();
      if (!out) {
        spdlog::error("outbox: cannot write a mail into {}", settings_.outboxDir);
        return;
      }
    }
    fs::rename(temporary, final, ec);
    if (ec) spdlog::error("outbox: cannot store a mail: {}", ec.message());
    return;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    spdlog::error("smtp: cannot start libcurl");
    return;
  }
  Upload upload{&mail.message};
  std::string fromAddress = addressOf(settings_.from);
  std::string rcpt = "<" + mail.to + ">";
  curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, settings_.smtpUrl.c_str());
  // Without --smtp-plain a server that does not offer STARTTLS gets no mail: falling back to
  // plain text would let anyone on the way read the reset code (or strip the offer to force it).
  curl_easy_setopt(curl, CURLOPT_USE_SSL,
                   static_cast<long>(settings_.smtpPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromAddress.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  CURLcode rc = curl_easy_perform(curl);
  // The URL may hold SMTP credentials and the mail a reset token: neither is logged.
  if (rc != CURLE_OK) spdlog::error("smtp: sending a mail failed: {}", curl_easy_strerror(rc));
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
}

}  // namespace server
