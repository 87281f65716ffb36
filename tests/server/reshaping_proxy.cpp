/*
 * Relays bytes between clients that connect to a Unix socket in the proxy's scratch folder and the
 * cluster's own socket, one thread per connection, until the destructor closes the stop pipe's
 * write end. The constructor starts an acceptor thread, which starts a Serve thread for each
 * accepted client; each Serve polls the client, the server and the stop pipe together. Client
 * bytes pass on unchanged, except that CutHere may hold back a COMMIT query and end the
 * connection. Server bytes are buffered until whole messages are there; a row result whose first
 * column is named firstColumn_ then has its description and rows cut or padded to columns_ fields,
 * and each row is repeated copies_ times. The cut waiting in cut_ is shared by all connections and
 * taken by whichever first sends a COMMIT.
 */
#include "tests/server/reshaping_proxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace qrvn::testing {

namespace {

// The port in the name of the proxy's socket (".s.PGSQL.PORT" in its folder).
constexpr int kProxyPort = 5499;

// A listening Unix socket at path with a backlog of 16; throws when socket, bind or listen fails.
// strncpy leaves the last byte of the zeroed sun_path zero, so a path that is too long is cut
// short.
int Listen(const std::filesystem::path& path) {
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0) {
        throw std::runtime_error("the proxy cannot listen at " + path.string());
    }
    return listener;
}

// A socket connected to path; -1 when it cannot be reached.
int ConnectTo(const std::filesystem::path& path) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // When socket() itself fails, its -1 is returned without a connect.
    if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        return -1;
    }
    return server;
}

// Loops over partial writes; false on the first write that fails or writes nothing, with part of
// bytes perhaps already sent.
bool WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Big-endian, as the protocol sends it: bytes 00 00 01 02 give 258. The caller makes sure four
// bytes are there.
std::uint32_t Int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint16_t Int16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]));
}

// Only the low 16 bits are kept, high byte first.
void AppendInt16(std::string& bytes, std::size_t value) {
    bytes.push_back(static_cast<char>((value >> 8) & 0xff));
    bytes.push_back(static_cast<char>(value & 0xff));
}

// A message of type with body, as the protocol frames it.
std::string Message(char type, const std::string& body) {
    std::string message(1, type);
    // The length counts itself but not the type byte: a 10-byte body gives 14, so 15 bytes in all.
    const std::size_t length = body.size() + 4;
    for (int shift = 24; shift >= 0; shift -= 8) message.push_back(static_cast<char>((length >> shift) & 0xff));
    return message + body;
}

// The fields of a row description's body (each a name, then 18 bytes) or of a data
// row's (each a length, -1 for null, then its bytes).
std::vector<std::string> Fields(const std::string& body, bool description) {
    std::vector<std::string> fields;
    // A body begins with a 16-bit count of fields, so the first field starts at offset 2.
    std::size_t at = 2;
    for (std::uint16_t i = 0, count = Int16At(body, 0); i < count; ++i) {
        std::size_t end;
        if (description) {
            end = body.find('\0', at) + 1 + 18;
        } else {
            const std::uint32_t length = Int32At(body, at);
            // A null's length is all ones (-1), so it takes only its 4 length bytes.
            end = at + 4 + (length == 0xffffffffu ? 0 : length);
        }
        // Each field keeps its own name or length, so Reshaped can put fields into a new body as
        // they are.
        fields.push_back(body.substr(at, end - at));
        at = end;
    }
    return fields;
}

// body with count fields: its first ones, or its last one repeated.
std::string Reshaped(const std::string& body, bool description, int count) {
    const std::vector<std::string> fields = Fields(body, description);
    std::string reshaped;
    AppendInt16(reshaped, static_cast<std::size_t>(count));
    // With fields A, B, C and count 5 the body is A, B, C, C, C; with count 2 it is A, B.
    for (int i = 0; i < count; ++i) reshaped += fields[std::min<std::size_t>(static_cast<std::size_t>(i), fields.size() - 1)];
    return reshaped;
}

}  // namespace

ReshapingProxy::ReshapingProxy(const ClusterAddress& cluster, std::string firstColumn, int columns, int copies)
    : cluster_(cluster), firstColumn_(std::move(firstColumn)), columns_(columns), copies_(copies) {
    // Named as libpq looks for a server on port kProxyPort, so Through needs only the folder as
    // host and that port.
    listener_ = Listen(folder_ / (".s.PGSQL." + std::to_string(kProxyPort)));
    if (::pipe(stop_) != 0) throw std::runtime_error("no pipe for the proxy");
    // Started last, once every field that Accept and Serve read is set.
    acceptor_ = std::thread([this] { Accept(); });
}

// A column name no result has: nothing is reshaped.
ReshapingProxy::ReshapingProxy(const ClusterAddress& cluster) : ReshapingProxy(cluster, std::string(1, '\0'), 0) {}

// Closing the write end makes the read end readable in every poll, so all the threads return. The
// acceptor is joined first, so served_ no longer grows while it is walked; the pipe's read end and
// the listener are closed only after every thread that polls them is done.
ReshapingProxy::~ReshapingProxy() {
    ::close(stop_[1]);
    acceptor_.join();
    for (std::thread& served : served_) served.join();
    ::close(stop_[0]);
    ::close(listener_);
}

// For example "dbname=x port=5432" becomes "dbname=x port=5432 host=FOLDER port=5499", where the
// last port wins.
std::string ReshapingProxy::Through(const std::string& setting) const {
    // The last of a keyword given twice counts.
    return setting + " host=" + folder_.Path().string() + " port=" + std::to_string(kProxyPort);
}

// The cut stays waiting until a COMMIT takes it; a second call before then only changes its kind.
void ReshapingProxy::CutAtNextCommit(bool reachesServer) { cut_ = reachesServer ? Cut::AfterCommit : Cut::BeforeCommit; }

bool ReshapingProxy::CutHere(const std::string& bytes, int server) {
    // A simple query (its type byte 'Q') whose text, ended by a zero byte, ends with COMMIT.
    static const std::string kCommitEnd("COMMIT\0", 7);
    // Only a single read that begins with 'Q' and ends with COMMIT and its zero byte is seen as a
    // commit.
    if (cut_ == Cut::None || bytes.empty() || bytes[0] != 'Q' || !bytes.ends_with(kCommitEnd)) return false;
    // exchange lets just one connection take the cut. For AfterCommit the query goes to the server
    // and the proxy waits up to ten seconds for its answer, which is never read; true ends Serve,
    // which closes both sockets.
    if (cut_.exchange(Cut::None) == Cut::AfterCommit && WriteAll(server, bytes)) {
        // The server answers once it has committed.
        pollfd answer{server, POLLIN, 0};
        static_cast<void>(::poll(&answer, 1, 10000));
    }
    return true;
}

void ReshapingProxy::Accept() {
    for (;;) {
        pollfd waits[] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // A poll error or the readable stop pipe ends the acceptor.
        if (::poll(waits, 2, -1) < 0 || waits[1].revents != 0) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) served_.emplace_back([this, client] { Serve(client); });
    }
}

void ReshapingProxy::Serve(int client) {
    // A cluster that cannot be reached: the client finds its connection closed.
    const int server = ConnectTo(cluster_.folder / (".s.PGSQL." + std::to_string(cluster_.port)));
    if (server < 0) {
        ::close(client);
        return;
    }
    std::string fromServer;
    // Kept across reads, as a result's rows may come in later reads than its description.
    bool reshaping = false;
    char buffer[65536];
    for (bool open = true; open;) {
        pollfd waits[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0 || waits[2].revents != 0) break;
        if (waits[0].revents != 0) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            const std::string bytes(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
            // A read of zero or less closes the connection; the && order keeps a query that was
            // cut from also being written.
            open = got > 0 && !CutHere(bytes, server) && WriteAll(server, bytes);
        }
        if (open && waits[1].revents != 0) {
            const ssize_t got = ::read(server, buffer, sizeof buffer);
            // A closed server still gets the messages already buffered sent to the client before
            // the loop ends.
            open = got > 0;
            if (got > 0) fromServer.append(buffer, static_cast<std::size_t>(got));
            // Every message the server sends is typed: a byte, then its length.
            std::string toClient;
            // Only whole messages are taken; a partial one waits in fromServer for the next read.
            while (fromServer.size() >= 5 && fromServer.size() >= 1 + Int32At(fromServer, 1)) {
                const char type = fromServer[0];
                const std::size_t length = 1 + Int32At(fromServer, 1);
                std::string body = fromServer.substr(5, length - 5);
                fromServer.erase(0, length);
                if (type == 'T') {
                    const std::vector<std::string> fields = Fields(body, true);
                    // The name must be followed by its zero byte, so a longer name that starts the
                    // same does not match.
                    reshaping = !fields.empty() && fields.front().starts_with(firstColumn_ + '\0');
                }
                // The description and every row get columns_ fields, so the rows still match the
                // description's shape.
                if (reshaping && (type == 'T' || type == 'D')) body = Reshaped(body, type == 'T', columns_);
                const bool copied = reshaping && type == 'D';
                // Command completion, error and ready-for-query end the result, so the next result
                // is reshaped only if its own description matches.
                if (type == 'C' || type == 'E' || type == 'Z') reshaping = false;
                // Only rows are repeated: with copies_ 3 each row reaches the client three times,
                // while the completion message passes unchanged.
                for (int copy = 0; copy < (copied ? copies_ : 1); ++copy) toClient += Message(type, body);
            }
            // All messages from this read go out in one write; an empty toClient writes nothing
            // and keeps the connection open.
            open = open && WriteAll(client, toClient);
        }
    }
    ::close(server);
    ::close(client);
}

}  // namespace qrvn::testing
