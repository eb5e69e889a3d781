/*
 * Downloads a list of jobs from the calling thread and returns how long that took. Run keeps a
 * window of Transfer objects topped up and drives them through one multi handle; inside
 * curl_multi_perform, libcurl passes each piece of a body to OnWrite. A completed transfer goes
 * through finish, which checks it and moves its file into place, before its handle is detached and
 * freed. The first failure stops the loop, and the exception is thrown once the handles still
 * running are released.
 */
#pragma once
// The plain baseline of the transfer benchmarks: libcurl's multi interface in this process,
// `inFlight` transfers at a time, doing what our requests do with each body: keep it in memory,
// or write it to "<path>.part" and rename it into place, optionally computing its MD5 as it
// arrives and checking it. Throws std::runtime_error when a transfer fails.
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bv::bench {

struct FetchJob {
    std::string url;
    std::string path;  // empty: the body stays in memory
    std::string md5;   // lower-case hex the body must have; empty: not hashed
};

class LibcurlFetcher {
public:
    // Wall seconds for every job.
    static double Run(const std::vector<FetchJob>& jobs, size_t inFlight) {
        // A static initialiser runs once per process, however often Run is called.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)initialised;
        CURLM* multi = curl_multi_init();
        auto start = std::chrono::steady_clock::now();
        // libcurl holds the address of each Transfer as its write target, so the objects sit
        // behind unique_ptr and stay put while the deque shifts its elements.
        std::deque<std::unique_ptr<Transfer>> active;
        size_t next = 0;
        std::string failure;
        while ((next < jobs.size() || !active.empty()) && failure.empty()) {
            // Tops up the window: with 10 jobs and inFlight 4, four start at once and the fifth
            // waits for one to end. inFlight must be at least 1, or a non-empty list would never
            // get going.
            while (next < jobs.size() && active.size() < inFlight) {
                active.push_back(std::make_unique<Transfer>(jobs[next++]));
                curl_multi_add_handle(multi, active.back()->easy);
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                for (auto it = active.begin(); it != active.end(); ++it) {
                    if ((*it)->easy != msg->easy_handle) continue;
                    // The result is read from msg before the handle is removed, because the
                    // message does not survive that call.
                    std::string why = (*it)->finish(msg->data.result);
                    if (!why.empty() && failure.empty()) failure = why;
                    curl_multi_remove_handle(multi, (*it)->easy);
                    // Frees the Transfer and its easy handle, so it must come after the removal
                    // from multi. The iterator is invalid afterwards, hence the break.
                    active.erase(it);
                    break;
                }
            }
            // Sleeps until a socket is ready or 10 ms have passed, instead of spinning. With the
            // window empty there is nothing to wait for and the next jobs start at once.
            if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 10, nullptr);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // After a success the deque is empty; after a failure these are the transfers cut short.
        for (auto& t : active) curl_multi_remove_handle(multi, t->easy);
        active.clear();
        curl_multi_cleanup(multi);
        if (!failure.empty()) throw std::runtime_error("libcurl baseline: " + failure);
        return seconds;
    }

private:
    // Holds a reference to its job, so the jobs vector must stay unchanged while Run works.
    struct Transfer {
        const FetchJob& job;
        CURL* easy = nullptr;
        int fd = -1;
        EVP_MD_CTX* md5 = nullptr;
        std::string body;
        std::string error;

        explicit Transfer(const FetchJob& j) : job(j) {
            easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
            curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
            // O_TRUNC discards what an earlier attempt left in the .part file.
            if (!job.path.empty()) fd = ::open((job.path + ".part").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (!job.md5.empty()) {
                md5 = EVP_MD_CTX_new();
                EVP_DigestInit_ex(md5, EVP_md5(), nullptr);
            }
        }
        // Also covers a transfer that did not reach finish. A null digest context is accepted by
        // EVP_MD_CTX_free.
        ~Transfer() {
            if (fd >= 0) ::close(fd);
            EVP_MD_CTX_free(md5);
            curl_easy_cleanup(easy);
        }
        // Any return value other than n makes libcurl abort the transfer with a write error, which
        // finish then reports.
        static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
            auto* t = static_cast<Transfer*>(self);
            size_t n = size * count;
            if (t->md5) EVP_DigestUpdate(t->md5, data, n);
            if (t->job.path.empty()) {
                t->body.append(data, n);
                return n;
            }
            // write may take less than asked: if 600 of 1,000 bytes go out, the next round starts
            // at data + 600 with 400 left.
            for (size_t done = 0; done < n;) {
                ssize_t w = ::write(t->fd, data + done, n - done);
                if (w <= 0) return 0;
                done += static_cast<size_t>(w);
            }
            return n;
        }
        // Returns an empty string on success, otherwise the reason. Only status 200 is accepted,
        // so a redirect or a partial response counts as a failure.
        std::string finish(CURLcode code) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (code != CURLE_OK || status != 200) return job.url + ": " + curl_easy_strerror(code);
            if (md5) {
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int len = 0;
                EVP_DigestFinal_ex(md5, digest, &len);
                std::string hex;
                // Two lower-case digits per byte, so 10 becomes "0a" and the 16 bytes of an MD5
                // make 32 characters, the form FetchJob::md5 must have.
                for (unsigned int i = 0; i < len; ++i) {
                    char b[3];
                    std::snprintf(b, sizeof b, "%02x", digest[i]);
                    hex += b;
                }
                // Returning before the rename keeps a body with the wrong hash out of the final
                // path.
                if (hex != job.md5) return job.url + ": MD5 mismatch";
            }
            if (fd >= 0) {
                ::close(fd);
                // Marks the file as closed, so the destructor does not close the same number
                // again.
                fd = -1;
                if (std::rename((job.path + ".part").c_str(), job.path.c_str()) != 0) return job.path + ": rename failed";
            }
            return {};
        }
    };
};

}  // namespace bv::bench
