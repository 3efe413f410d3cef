#include "game/recordtable.h"

namespace game
{
CRecordTable* CRecordTable::Instance()
{
    static CRecordTable* table = new CRecordTable();
    return table;
}
} // namespace game
