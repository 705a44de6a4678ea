/*
 * Carries print jobs to a host file or to the host's spooler. StartPrintJob settles where a job
 * goes, but the spooler is started by the first PrintBytes, so a job without output starts no
 * process. Destroying the job ends the spooler's input and waits for it to exit.
 */
#include "pc/printer/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/internal/printer/spooler.h"
#include "pc/machine/host_calls.h"

extern char** environ;

namespace pc {

namespace {

std::string printerFile;
std::string searchPath;

std::string FindSpooler() {
  // The whole path is searched for lp before lpr is tried, so an lp in a late directory wins over
  // an lpr in an early one.
  for (const char* name : {"lp", "lpr"}) {
    size_t start = 0;
    while (start <= searchPath.size()) {
      size_t colon = searchPath.find(':', start);
      if (colon == std::string::npos) colon = searchPath.size();
      std::string dir = searchPath.substr(start, colon - start);
      start = colon + 1;
      if (dir.empty() || dir[0] != '/') continue;  // only absolute directories: no cwd surprises
      std::string path = dir + "/" + name;
      struct stat st;
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) return path;
    }
  }
  return {};
}

// The spooler reads the job on its standard input; its own chatter ("request
// id is ...") must not land on the screen.
bool Spawn(internal::PrintJob& job) {
  int fds[2];
  // Close-on-exec keeps the write end out of the spooler, which would otherwise hold its own input
  // open and not see it end. The copy made on descriptor 0 does not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string name = job.program.substr(job.program.rfind('/') + 1);
  char* argv[] = {name.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, job.program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the read end closed here, writing to a spooler that has exited fails with EPIPE.
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return false;
  }
  job.fd = fds[1];
  job.pid = pid;
  return true;
}

}  // namespace

void SetPrinterFile(const std::string& hostPath) { printerFile = hostPath; }

bool PrinterReady() { return !printerFile.empty() || !FindSpooler().empty(); }

namespace internal {

PrintJob::~PrintJob() {
  // Closed before the wait: the spooler reads until its input ends, so the other order could wait
  // forever.
  if (fd >= 0) close(fd);
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void SetPrinterSearchPath(const std::string& path) { searchPath = path; }

std::unique_ptr<PrintJob> StartPrintJob() {
  auto job = std::make_unique<PrintJob>();
  if (!printerFile.empty()) {
    // Appending keeps the output of earlier jobs in the file.
    job->fd = hostcall::Open(printerFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (job->fd < 0) return nullptr;
    return job;
  }
  job->program = FindSpooler();
  if (job->program.empty()) return nullptr;
  return job;
}

bool PrintBytes(PrintJob& job, const void* data, size_t size) {
  // A failed Spawn leaves fd negative, so the next call tries again.
  if (job.fd < 0 && (job.program.empty() || !Spawn(job))) return false;
  // A spooler that died must not take the PC down with SIGPIPE.
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    ssize_t n = hostcall::Write(job.fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (errno == EPIPE) {
        struct timespec zero {};
        // The blocked signal is still pending on this thread; it is taken off here, or restoring
        // the mask would deliver it. The zero timeout keeps this from waiting.
        sigtimedwait(&pipeSet, nullptr, &zero);
      }
      ok = false;
      break;
    }
    // A write may take fewer bytes than offered; the loop goes on with the rest.
    done += size_t(n);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

}  // namespace internal
}  // namespace pc
