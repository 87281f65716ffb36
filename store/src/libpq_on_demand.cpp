// The libpq functions the server store calls (pg_*.cpp), as forwarders to the system's
// shared libpq (libpq.so.5), which is loaded the first time one of them is called. Only
// a program given the server setting calls them, so a program that uses a store file,
// such as a one-lookup run of the quick-search command, loads neither libpq nor the
// twenty libraries it needs (TLS, Kerberos, LDAP), whose loading and relocation cost
// more than the lookup itself.
//
// Failure: when libpq cannot be loaded, or lacks a function, the call throws "Bad file
// name or number", as for a server that cannot be reached (store.h), with the loader's
// reason as its cause. The functions that
// only free what libpq gave are never called before it was loaded.
//
// Choices made where the interface leaves them open: libpq is loaded once and kept for
// the life of the program (its connections and results outlive any call); a function's
// address is looked up once, at its first call.

#include <dlfcn.h>
#include <libpq-fe.h>

#include <string>

#include "store/store_error.h"

namespace qrvn::pg {
namespace {

constexpr const char* kLibraryName = "libpq.so.5";

// The library once loaded, or why the loader failed: "libpq.so.5: cannot open shared
// object file: No such file or directory", kept for every later call.
struct Loaded {
    void* library;
    std::string failure;
};

void* Library() {
    static const Loaded loaded = [] {
        void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        const char* said = library == nullptr ? ::dlerror() : nullptr;
        return Loaded{library, said != nullptr ? said : std::string(kLibraryName) + " cannot be loaded"};
    }();
    if (loaded.library == nullptr) throw StoreError(StoreCode::BadFileNameOrNumber, loaded.failure);
    return loaded.library;
}

// Calls libpq's function named name, of the type of Function (its declaration in
// libpq-fe.h), with arguments.
template <auto Function, typename... Arguments>
decltype(auto) Forward(const char* name, Arguments... arguments) {
    static const auto real = reinterpret_cast<decltype(Function)>(::dlsym(Library(), name));
    if (real == nullptr) throw StoreError(StoreCode::BadFileNameOrNumber, std::string(kLibraryName) + " lacks " + name);
    return real(arguments...);
}

}  // namespace
}  // namespace qrvn::pg

#define QRVN_FORWARD(name, ...) ::qrvn::pg::Forward<&::name>(#name __VA_OPT__(, ) __VA_ARGS__)

extern "C" {

PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    return QRVN_FORWARD(PQconninfoParse, conninfo, errmsg);
}
PQconninfoOption* PQconndefaults() { return QRVN_FORWARD(PQconndefaults); }
void PQconninfoFree(PQconninfoOption* options) { QRVN_FORWARD(PQconninfoFree, options); }
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    return QRVN_FORWARD(PQconnectdbParams, keywords, values, expand_dbname);
}
char* PQerrorMessage(const PGconn* conn) { return QRVN_FORWARD(PQerrorMessage, conn); }
ConnStatusType PQstatus(const PGconn* conn) { return QRVN_FORWARD(PQstatus, conn); }
PGTransactionStatusType PQtransactionStatus(const PGconn* conn) { return QRVN_FORWARD(PQtransactionStatus, conn); }
PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) {
    return QRVN_FORWARD(PQsetNoticeProcessor, conn, proc, arg);
}
void PQfinish(PGconn* conn) { QRVN_FORWARD(PQfinish, conn); }
int PQsocket(const PGconn* conn) { return QRVN_FORWARD(PQsocket, conn); }
void PQfreemem(void* ptr) { QRVN_FORWARD(PQfreemem, ptr); }
char* PQescapeLiteral(PGconn* conn, const char* str, size_t len) { return QRVN_FORWARD(PQescapeLiteral, conn, str, len); }
char* PQescapeIdentifier(PGconn* conn, const char* str, size_t len) {
    return QRVN_FORWARD(PQescapeIdentifier, conn, str, len);
}
PGresult* PQexec(PGconn* conn, const char* query) { return QRVN_FORWARD(PQexec, conn, query); }
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    return QRVN_FORWARD(PQexecParams, conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                        resultFormat);
}
PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes) {
    return QRVN_FORWARD(PQprepare, conn, stmtName, query, nParams, paramTypes);
}
PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat) {
    return QRVN_FORWARD(PQexecPrepared, conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                        resultFormat);
}
PGresult* PQgetResult(PGconn* conn) { return QRVN_FORWARD(PQgetResult, conn); }
int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) { return QRVN_FORWARD(PQputCopyData, conn, buffer, nbytes); }
int PQputCopyEnd(PGconn* conn, const char* errormsg) { return QRVN_FORWARD(PQputCopyEnd, conn, errormsg); }
ExecStatusType PQresultStatus(const PGresult* res) { return QRVN_FORWARD(PQresultStatus, res); }
char* PQresultErrorField(const PGresult* res, int fieldcode) { return QRVN_FORWARD(PQresultErrorField, res, fieldcode); }
char* PQcmdTuples(PGresult* res) { return QRVN_FORWARD(PQcmdTuples, res); }
int PQntuples(const PGresult* res) { return QRVN_FORWARD(PQntuples, res); }
int PQnfields(const PGresult* res) { return QRVN_FORWARD(PQnfields, res); }
Oid PQftype(const PGresult* res, int field_num) { return QRVN_FORWARD(PQftype, res, field_num); }
int PQfformat(const PGresult* res, int field_num) { return QRVN_FORWARD(PQfformat, res, field_num); }
char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    return QRVN_FORWARD(PQgetvalue, res, tup_num, field_num);
}
int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    return QRVN_FORWARD(PQgetlength, res, tup_num, field_num);
}
int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    return QRVN_FORWARD(PQgetisnull, res, tup_num, field_num);
}
void PQclear(PGresult* res) { QRVN_FORWARD(PQclear, res); }

}  // extern "C"
