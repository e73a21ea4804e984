# Uploads that outlive the app: the saved task table, the network session and its test double.
target_sources(quillmere_platform PRIVATE
    transfers/BackgroundTransfers.cpp transfers/BackgroundTransfers.h
    transfers/BackgroundTransferSession.cpp transfers/BackgroundTransferSession.h
    transfers/HttpFileSender.cpp transfers/HttpFileSender.h
    transfers/HttpFileUpload.cpp transfers/HttpFileUpload.h
    transfers/NetworkTransferSession.cpp transfers/NetworkTransferSession.h
    transfers/TransferTask.cpp transfers/TransferTask.h
    transfers/TransferTaskTable.cpp transfers/TransferTaskTable.h
)
target_sources(quillmere_platform_testing PRIVATE
    testing/FakeTransferSession.cpp testing/FakeTransferSession.h
)
