#include "database.h"

#include "sqlite_table.h"

namespace qrvn {

std::unique_ptr<OpenedTable> OpenDatabaseTable(const std::string& fileName, const std::string& tableName,
                                               const TableDescriptor& layout) {
    return OpenSqliteTable(fileName, tableName, layout);
}

bool DatabaseExists(const std::string& fileName) { return SqliteDatabaseExists(fileName); }

void DeleteDatabase(const std::string& fileName) { DeleteSqliteDatabase(fileName); }

std::string DatabaseLocation(const std::string& fileName) { return fileName; }

}  // namespace qrvn
