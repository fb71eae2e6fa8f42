/*
 * Declares a system prompt repository built on a SystemPromptsDao. Its reads and writes are
 * coroutines to be awaited, while watchAllSystemPrompts returns a Watch.
 */
#pragma once

#include "domain/repositories/systempromptrepository.h"

class SystemPromptsDao;

class SystemPromptRepositoryImpl : public SystemPromptRepository {
public:
    explicit SystemPromptRepositoryImpl(SystemPromptsDao& dao);

    QCoro::Task<QList<SystemPromptEntity>> getAllSystemPrompts() override;
    Watch<QList<SystemPromptEntity>> watchAllSystemPrompts() override;
    QCoro::Task<SystemPromptEntity> getSystemPromptById(qint64 id) override;
    QCoro::Task<std::optional<SystemPromptEntity>> getDefaultSystemPrompt() override;
    QCoro::Task<QList<SystemPromptEntity>> getSystemPromptsByType(SystemPromptType type) override;
    QCoro::Task<qint64> createSystemPrompt(SystemPromptEntity prompt) override;
    QCoro::Task<void> updateSystemPrompt(SystemPromptEntity prompt) override;
    QCoro::Task<void> setDefaultSystemPrompt(qint64 id) override;
    QCoro::Task<void> deleteSystemPrompt(qint64 id) override;
    QCoro::Task<void> ensurePrebakedPromptsExist() override;
    QCoro::Task<void> ensurePrebakedPromptsExistOnce() override;

private:
    // Creates `prompt` unless a prompt of its type exists; the new prompt's id, or none.
    QCoro::Task<std::optional<qint64>> createUnlessTypeExists(SystemPromptEntity prompt);

    // Held by reference and not owned, so the DAO must outlive this repository and its running
    // tasks.
    SystemPromptsDao& m_dao;
    // Kept per object and not stored anywhere by this declaration: another repository on the same
    // DAO starts at false again.
    bool m_prebakedEnsured = false;
};
