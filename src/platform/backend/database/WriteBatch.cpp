/*
 * Collects writes in call order: each call appends one entry and returns the batch so that calls
 * chain, and nothing is checked or sent here.
 */
#include "WriteBatch.h"

WriteBatch &WriteBatch::set(DocumentPath path, QVariantMap data, SetMode mode)
{
    // The mode becomes the write's kind here, so whoever reads the batch looks at `kind` alone.
    const auto kind = mode == SetMode::Merge ? Write::Kind::Merge : Write::Kind::Set;
    m_writes.append({kind, std::move(path), std::move(data)});
    return *this;
}

WriteBatch &WriteBatch::update(DocumentPath path, QVariantMap fields)
{
    m_writes.append({Write::Kind::Update, std::move(path), std::move(fields)});
    return *this;
}

WriteBatch &WriteBatch::create(DocumentPath path, QVariantMap data)
{
    m_writes.append({Write::Kind::Create, std::move(path), std::move(data)});
    return *this;
}

WriteBatch &WriteBatch::deleteDocument(DocumentPath path)
{
    m_writes.append({Write::Kind::Delete, std::move(path), {}});
    return *this;
}

WriteBatch &WriteBatch::deleteExisting(DocumentPath path)
{
    m_writes.append({Write::Kind::DeleteExisting, std::move(path), {}});
    return *this;
}
